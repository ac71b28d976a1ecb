#pragma once
// The payee boxes against the statements their windows read the payee table
// with before they took the process's payee list: payees of several
// companies, active and not (a stored active flag the boxes never took as
// active among them), alike but for letter case, twice, without a name; and
// another desktop's additions, renamings and deactivations.
#include <QComboBox>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <tuple>

#include "core/controlhelpers.h"
#include "core/session.h"
#include "data/payeelist.h"
#include "platform/db.h"

namespace pvtest {

// What a payee box offers.
enum class PayeeBox {
    Offered,        // the company's and the shared payees whose active is '1', sorted without case
    OwnOffered,     // the company's own of those
    OwnByKey,       // every payee of the company itself, in the order added
};

inline void addMixedPayees(pv::db::Connection& con, qint64 company)
{
    for (const auto& [comp, name, active] :
         {std::tuple{company, "beta", "1"}, {company, "Alpha", "1"}, {0, "alpha", "1"}, {0, "Shared Ltd", "1"},
          {company, "Dormant", "0"}, {company, "Odd Flag", " 1"}, {company + 1, "Elsewhere", "1"},
          {company, "Alpha", "1"}, {company, "", "1"}, {company, "\u0634\u0631\u0643\u0629", "1"}})
        ASSERT_TRUE(pv::db::insert(con, QStringLiteral("tblPartyName"),
                                   {{QStringLiteral("compAutokey"), comp},
                                    {QStringLiteral("partyname"), QString::fromUtf8(name)},
                                    {QStringLiteral("active"), QString::fromLatin1(active)}})
                        .isValid())
            << con.lastError().toStdString();
}

// Another desktop adds, renames and deactivates payees of the company.
inline void changePayeesElsewhere(pv::db::Connection& other, qint64 company)
{
    ASSERT_TRUE(pv::db::insert(other, QStringLiteral("tblPartyName"),
                               {{QStringLiteral("compAutokey"), company}, {QStringLiteral("partyname"), QStringLiteral("Added Co")},
                                {QStringLiteral("active"), QStringLiteral("1")}})
                    .isValid());
    ASSERT_TRUE(pv::db::exec(other, QStringLiteral("UPDATE tblPartyName SET partyname = 'Zulu' WHERE partyname = 'beta'")));
    ASSERT_TRUE(pv::db::exec(other, QStringLiteral("UPDATE tblPartyName SET active = '0' WHERE partyname = 'Shared Ltd'")));
    ASSERT_TRUE(pv::db::exec(other, QStringLiteral("UPDATE tblPartyName SET active = '1' WHERE partyname = 'Dormant'")));
}

// The names as the box's own statement read them.
inline QStringList queriedNames(pv::db::Connection& con, qint64 company, PayeeBox box)
{
    const QString sql = box == PayeeBox::Offered
        ? QStringLiteral("SELECT partyname FROM tblPartyName WHERE active = '1' AND (compAutokey = ? OR compAutokey = 0)")
        : box == PayeeBox::OwnOffered
        ? QStringLiteral("SELECT partyname FROM tblPartyName WHERE active = '1' AND compAutokey = ?")
        : QStringLiteral("SELECT partyname FROM tblPartyName WHERE compAutokey = ? ORDER BY partyAutokey");
    QStringList names;
    pv::db::RecordSet rs(con);
    EXPECT_TRUE(rs.open(sql, {company})) << rs.lastError().toStdString();
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(0);
    if (box != PayeeBox::OwnByKey)
        pv::sortWithoutCase(names);
    return names;
}

inline QStringList boxItems(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// True when every non-empty text is the very text the process's list holds
// (shared, not read again): the box was filled from the list.
inline bool takenFromTheList(const QStringList& shown)
{
    const pv::payees::PayeeListPtr list = pv::payees::currentPayees();
    if (!list)
        return false;
    QSet<const QChar*> held;
    for (const pv::payees::Payee& p : list->rows)
        held.insert(p.name.constData());
    for (const QString& s : shown)
        if (!s.isEmpty() && !held.contains(s.constData()))
            return false;
    return true;
}

} // namespace pvtest
