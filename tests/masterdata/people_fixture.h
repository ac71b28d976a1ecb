#pragma once
// Payees, users and companies: rows made directly in the database, and a
// user's typing and clicking on the windows that keep them.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <functional>
#include <future>
#include <thread>

#include "masterdata/companystore.h"
#include "masterdata_fixture.h"

namespace pvtest {

class PeopleTest : public MasterDataTest {
protected:
    static qint64 payee(qint64 comp, const QString& name, const QString& active = QStringLiteral("1"))
    {
        return pv::db::insert(con(), QStringLiteral("tblPartyName"),
                              {{QStringLiteral("compAutokey"), comp},
                               {QStringLiteral("partyname"), name},
                               {QStringLiteral("active"), active}},
                              QStringLiteral("partyAutokey"))
            .toLongLong();
    }

    // Replaces the box's text as a user does: focus, select the line, delete
    // it, type. (The payee boxes take Ctrl+letter as a blocked control key.)
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClick(box, ch.toLatin1());
            else   // a character of no key of the test's keyboard, typed through an input method
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // Escape pressed in the window (its focused box).
    static void escape(QWidget* window, QWidget* focus)
    {
        QApplication::setActiveWindow(window);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
    }

    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Another desktop changing `sql` in its own transaction, holding what
    // the program's stores hold while they read a company's Admins, and
    // committing a moment later: `meanwhile` runs while that change is not
    // yet committed (or, on a slow machine, just after).
    void whileAnotherDesktopChanges(const QString& sql, const QVariantList& params, const std::function<void()>& meanwhile)
    {
        std::promise<void> ready;
        std::thread desktop([&] {
            {
                pv::db::Connection other(QStringLiteral("otherDesktop"));
                const bool opened = other.open(tdb.connInfo());
                EXPECT_TRUE(opened) << other.lastError().toStdString();
                if (opened) {
                    pv::db::Transaction tx(other, pv::db::Transaction::Mode::Writer);
                    EXPECT_TRUE(tx.ok() && pv::companies::holdAdminRule(other));
                    EXPECT_TRUE(pv::db::exec(other, sql, params)) << other.lastError().toStdString();
                    ready.set_value();
                    QThread::msleep(300);
                    EXPECT_TRUE(tx.commit());
                } else {
                    ready.set_value();
                }
            }
        });
        ready.get_future().wait();
        meanwhile();
        desktop.join();
    }
};

} // namespace pvtest
