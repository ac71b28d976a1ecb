#pragma once
// Payees, users and companies: rows made directly in the database, and a
// user's typing and clicking on the windows that keep them.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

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
};

} // namespace pvtest
