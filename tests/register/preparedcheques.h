#pragma once
// "Prepared" cheques in the register and the register listing them, for the
// suites that reprint them through the real cheque window.
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "core/session.h"
#include "data/chequestore.h"
#include "platform/db.h"
#include "register/frmRep.h"
#include "testenv.h"
#include "userinput.h"

namespace pvtest {

// A "Prepared" cheque of the account, entered and dated `date` by the user
// logged in; its key.
inline qint64 preparedCheque(qint64 comp, qint64 acc, const QString& label, const char* amount, qint64 cno,
                             const QString& party, const QDate& date)
{
    pv::store::ChequeRow r;
    r.accAutokey = acc;
    r.compAutokey = comp;
    r.party = party;
    r.odate = date;
    r.cdate = date;
    r.amt = *pv::Currency::parse(QString::fromLatin1(amount));
    r.bank = label;
    r.cno = cno;
    r.userAutokey = pv::session().curUserAutokey;
    r.status = "Prepared";
    r.sec = "0";
    QString error;
    const auto key = pv::store::insertRow(pv::db::mainCon(), r, &error);
    EXPECT_TRUE(key) << error.toStdString();
    return key.value_or(0);
}

// The register on its Prepared tab of `date`, every account and status.
inline frmRep& preparedTab(const QDate& date)
{
    frmRep& w = pv::form<frmRep>();
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.FrameTab1->tabBar(), Qt::LeftButton, {}, w.FrameTab1->tabBar()->tabRect(2).center());
    w.PDt->setDate(date);
    typeInto(w.pcmbBank, "All");
    typeInto(w.cmbStat, "All");
    QTest::mouseClick(w.cmd11, Qt::LeftButton);
    return w;
}

} // namespace pvtest
