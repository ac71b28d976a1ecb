#pragma once
// A program folder with path.txt naming a fresh database and the shipped
// language files, a logged-in session of the first company, two accounts
// and the recording cheque printer in place of the cheque window.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "batches/batchwindow.h"

#include "core/config.h"
#include "core/selectedaccount.h"
#include "core/session.h"
#include "data/connection.h"
#include "platform/db.h"
#include "recordingchequeprinter.h"
#include "programdb.h"
#include "qstringprint.h"
#include "testenv.h"
#include "userinput.h"

namespace pvtest {

class BatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb));
        pv::session().curCompAutokey = 1;
        pv::session().curUserAutokey = 1;
        pv::session().uiLanguageIndex = 1;
        pv::session().chqDec = QStringLiteral("100");
        first = account("NB", "001");
        second = account("GB", "002");
        shown = first;
        pv::setSelectedAccountReader([this] { return shown; });
        for (const char* payee : {"ZETA STORES", "ACME TRADING", "Beta Supplies"})
            pv::db::insert(con(), QStringLiteral("tblPartyName"),
                           {{QStringLiteral("partyname"), QString::fromLatin1(payee)},
                            {QStringLiteral("compAutokey"), 1},
                            {QStringLiteral("active"), QStringLiteral("1")}},
                           QStringLiteral("partyAutokey"));
    }
    void TearDown() override
    {
        pv::setSelectedAccountReader({});
        pv::setProgramFolder({});
    }

    static pv::db::Connection& con() { return pv::db::mainCon(); }

    // A second connection to the database: another desktop's.
    static std::unique_ptr<pv::db::Connection> otherDesktop()
    {
        auto other = std::make_unique<pv::db::Connection>(QStringLiteral("other-desktop"));
        EXPECT_TRUE(other->open(con().connInfo())) << other->lastError().toStdString();
        return other;
    }

    template <class W>
    static W& open()
    {
        W& w = pv::form<W>();
        w.showModeless();
        w.Form_Activate();
        QApplication::processEvents();
        return w;
    }

    // Types into a box as a user does: focus, select what is there, type,
    // and leave the box with Tab.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        pvtest::typeKeys(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Amounts as typed into a box: a decimal comma, points grouping with a
    // decimal comma, a comma beside a grouping space, groups split by the
    // space bar, a sign after the digits, brackets, two points, a lone
    // Arabic decimal separator and fifteen whole digits are refused
    // (`shown` nullptr; `why`, the refusal after the quoted text); a comma
    // between groups of three is read.
    static constexpr const char* separatorMeansNothing =
        "\" cannot be read as a number: a separator stands where a number has none.";
    static constexpr const char* notWrittenAsAnAmount = "\" cannot be read as an amount: only digits, a sign before "
                                                        "them, a decimal point and thousands separators make one.";
    static constexpr const char* tooLargeAnAmount =
        "\" is too large: an amount has at most 14 digits before the decimal point.";
    struct TypedAmount {
        const char16_t* typed;
        const char* shown;
        const char* why;
    };
    static constexpr TypedAmount typedAmounts[] = {
        {u"12,5", nullptr, separatorMeansNothing},
        {u"1.234,56", nullptr, separatorMeansNothing},
        {u"1\u00A0234,567", nullptr, separatorMeansNothing},
        {u"1 234.56", nullptr, separatorMeansNothing},
        {u"1.2.3", nullptr, separatorMeansNothing},
        {u"\u066B", nullptr, separatorMeansNothing},
        {u"5-", nullptr, notWrittenAsAnAmount},
        {u"(5)", nullptr, notWrittenAsAnAmount},
        {u"123456789012345", nullptr, tooLargeAnAmount},
        {u"1,234.56", "1234.56", nullptr},
    };
    // The refusal of such a text typed into `box`.
    static QString refusalOf(const QString& box, const TypedAmount& c)
    {
        return box + " \"" + QString::fromUtf16(c.typed) + QString::fromUtf8(c.why);
    }

    // A series of `n` rows from number `start`, amount 100 each, on the
    // window's account.
    static void generate(BatchWindow& w, int n, const QString& start, const QString& amount = "100")
    {
        w.cmbBatch->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ACME TRADING"));
        type(w.txtAmt, amount);
        type(w.txtNo, QString::number(n));
        type(w.txtCno, start);
        w.dt->setDate(QDate(2026, 1, 31));
        click(w.Command3);
    }

    static QPoint cellCentre(BatchWindow& w, int r, int c)
    {
        QTableView* v = w.FG->view();
        return v->visualRect(v->model()->index(r, c)).center();
    }

    static void selectRow(BatchWindow& w, int r)
    {
        QTest::mouseClick(w.FG->view()->viewport(), Qt::LeftButton, {}, cellCentre(w, r, 2));
    }

    static QStringList column(const BatchWindow& w, int c)
    {
        QStringList out;
        for (int r = 1; r < w.FG->rows(); ++r)
            out << w.FG->textMatrix(r, c);
        return out;
    }

    static qint64 account(const QString& code, const QString& number)
    {
        return pv::db::insert(con(), QStringLiteral("tblAccount"),
                              {{QStringLiteral("compAutokey"), 1},
                               {QStringLiteral("bankCode"), code},
                               {QStringLiteral("Bank"), QStringLiteral("Bank ") + code},
                               {QStringLiteral("AccNo"), number},
                               {QStringLiteral("AccBank"), code + QLatin1Char('-') + number},
                               {QStringLiteral("active"), QStringLiteral("1")}},
                              QStringLiteral("AccAutokey"))
            .toLongLong();
    }

    static int count(const QString& where = {}, const QVariantList& params = {})
    {
        return pv::db::scalar(con(), QStringLiteral("SELECT count(*) FROM tblChequeDet")
                                         + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                              params)
            .toInt();
    }

    TempDatabase tdb;
    RecordingChequePrinter printer;
    qint64 first = 0;
    qint64 second = 0;
    qint64 shown = 0;
};

} // namespace pvtest
