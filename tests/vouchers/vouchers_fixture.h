/*
 * Each test gets its own temporary database, opened in SetUp, with the session's company and user
 * keys both set to 1. The row helpers insert through pv::db::mainCon() and return the key the
 * insert generated, all tied to company 1. The input helpers drive Qt widgets with QTest events,
 * so they act on whatever is visible and focused at the time.
 */
#pragma once
// A program folder whose path.txt names a fresh database, a logged-in user of
// the first company, and helpers that make accounts and cheques.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "core/config.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/grid.h"
#include "vouchers/vouchergrid.h"
#include "stoppedserver.h"
#include "throughrelay.h"
#include "programdb.h"
#include "testenv.h"
#include "userinput.h"

namespace pvtest {

// Base fixture for the voucher tests; the store and language tests derive from it.
class VoucherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT_NO_FATAL_FAILURE carries a fatal failure inside openProgramDatabase out of SetUp,
        // and googletest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(pvtest::openProgramDatabase(tdb));
        // Key 1 matches the compAutokey the row helpers write, so the rows they create belong to
        // the session's company.
        pv::session().curCompAutokey = 1;
        pv::session().curUserAutokey = 1;
        pv::session().curUserType = QStringLiteral("User");
    }
    // Sets the program folder back to an empty value after each test.
    void TearDown() override { pv::setProgramFolder({}); }

    static pv::db::Connection& con() { return pv::db::mainCon(); }

    static qint64 company(const QString& name)
    {
        // The returned key is read from the compAutokey column of the new row.
        return pv::db::insert(con(), QStringLiteral("tblCompMain"),
                              {{QStringLiteral("displayname"), name}, {QStringLiteral("active"), QStringLiteral("1")}},
                              QStringLiteral("compAutokey"))
            .toLongLong();
    }

    // An active account of the first company with a design and print
    // settings of `subUnits` ("100" or "1000").
    static qint64 account(const QString& label, const QString& subUnits = QStringLiteral("100"))
    {
        // For example, account("ACC-1") stores Bank "Bank of ACC-1" and AccBank "ACC-1".
        const qint64 key = pv::db::insert(con(), QStringLiteral("tblAccount"),
                                          {{QStringLiteral("compAutokey"), 1},
                                           {QStringLiteral("Bank"), QStringLiteral("Bank of ") + label},
                                           {QStringLiteral("AccBank"), label},
                                           {QStringLiteral("active"), QStringLiteral("1")}},
                                          QStringLiteral("AccAutokey"))
                               .toLongLong();
        // The details and settings rows are keyed by the new account's key; subUnits goes into the
        // settings' ar column.
        pv::db::insert(con(), QStringLiteral("tblBankDetails"), {{QStringLiteral("AccAutokey"), key}});
        pv::db::insert(con(), QStringLiteral("tblBankSettings"),
                       {{QStringLiteral("AccAutokey"), key}, {QStringLiteral("ar"), subUnits}});
        return key;
    }

    // A cheque already in the Printed state, dated 2026-03-01, with nothing received; amount is
    // parsed with Currency::parse and dereferenced.
    static qint64 cheque(qint64 acc, const QString& label, qint64 number, const QString& amount = QStringLiteral("10"))
    {
        return pv::db::insert(con(), QStringLiteral("tblChequeDet"),
                              {{QStringLiteral("AccAutokey"), acc},
                               {QStringLiteral("compAutokey"), 1},
                               {QStringLiteral("party"), QStringLiteral("Payee")},
                               {QStringLiteral("cdate"), QDate(2026, 3, 1)},
                               {QStringLiteral("amt"), pv::db::moneyValue(con(), *pv::Currency::parse(amount))},
                               {QStringLiteral("bank"), label},
                               {QStringLiteral("amtRec"), pv::db::moneyValue(con(), pv::Currency{})},
                               {QStringLiteral("cno"), number},
                               {QStringLiteral("status"), QStringLiteral("Printed")}},
                              QStringLiteral("CAutokey"))
            .toLongLong();
    }

    // Keys to whatever has the focus, as a person types them.
    static void type(const QString& text) { pvtest::typeToFocus(text); }
    // The key goes to the widget that has focus when it is sent.
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

    static void clickCell(pv::Grid* grid, int row, int col)
    {
        QTableView* view = grid->view();
        // The cell's rectangle is in viewport coordinates, which is why the click goes to the
        // viewport below.
        const QRect r = view->visualRect(view->model()->index(row, col));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Opens a grid's cell editor on a cell by typing on it.
    static void typeInto(pv::vouchers::VoucherGrid* grid, int row, int col, const QString& text)
    {
        clickCell(grid->grid(), row, col);
        // Checks that the click selected the intended cell, so the typed text cannot land in
        // another one.
        ASSERT_EQ(grid->grid()->row(), row);
        ASSERT_EQ(grid->grid()->col(), col);
        // Gives focus to the view so the typed keys reach the grid and not another widget.
        grid->grid()->view()->setFocus();
        type(text);
        // Fails if typing did not open the cell editor.
        ASSERT_TRUE(grid->editing());
    }

    // A second connection to the database: another desktop's.
    static std::unique_ptr<pv::db::Connection> otherDesktop()
    {
        auto other = std::make_unique<pv::db::Connection>(QStringLiteral("other-desktop"));
        // EXPECT, not ASSERT, so a failed open is reported but the connection is still returned.
        EXPECT_TRUE(other->open(con().connInfo())) << other->lastError().toStdString();
        return other;
    }

    static int count(const QString& table, const QString& where = {}, const QVariantList& params = {})
    {
        return countRows(table, where, params);
    }

    // A member, so every test starts on a new database.
    TempDatabase tdb;
};

} // namespace pvtest
