/*
 * Reads and writes the local cheque-interface rows for the tracking windows. trackingListing lists
 * one registration's rows for one view, with the reviewing users' names, and gives each row a
 * stamp from rowStamp. storeReviews later hands those stamps to heldAsListed, so a row that was
 * changed, posted or claimed since it was listed is skipped instead of overwritten.
 * pendingRegistrationCount and unpostedRegistrations summarise the unposted rows, and
 * clearRegistration deletes a registration's rows unless a posting's claim holds them. Each
 * failure is reported in the connection's own words.
 */
#include "oracleinterface/trackingrows.h"

namespace pv::finance {

TrackListing trackingListing(db::Connection& local, const QString& registration, TrackView view)
{
    TrackListing l;
    const std::optional<qint64> reg = registrationNumber(registration);
    if (!reg)
        return l;   // no local row can match it
    QString where = QStringLiteral("x.REGISTRATION_NO = ? AND x.STATUS = ?");
    // The Rejected view takes Rejected rows with no posting filter; the Posted view takes
    // Confirmed rows with INTERFACE_FLAG 1; any other view takes Confirmed rows with
    // INTERFACE_FLAG 0.
    QVariantList params{*reg, int(view == TrackView::Rejected ? Rejected : Confirmed)};
    if (view != TrackView::Rejected) {
        where += QStringLiteral(" AND x.INTERFACE_FLAG = ?");
        params << (view == TrackView::Posted ? 1 : 0);
    }
    db::RecordSet rs(local);
    // Outer joins: a row whose user has been removed is still listed.
    if (!rs.open(QStringLiteral("SELECT x.REGISTRATION_ID, x.REGISTRATION_NO, x.INSTALLMENT_NO, x.CHEQUE_AMOUNT, "
                                "x.CHEQUE_DATE, x.CHEQUE_NUMBER, x.CUSTOMER_BANK, x.CHQ_PRINTED_FLAG, x.INTERFACE_FLAG, "
                                "c.username1, x.crmDate, f.username1, x.finDate, x.PAID_BY, x.STATUS, x.PAYEE_NAME, x.crmID, x.finID "
                                "FROM XX_CHEQUE_INTERFACE x "
                                "LEFT JOIN tblLogin c ON c.UserAutokey = x.crmID "
                                "LEFT JOIN tblLogin f ON f.UserAutokey = x.finID "
                                "WHERE ") + where + QStringLiteral(" ORDER BY x.ID"),
                 params)) {
        // On a failed read the listing holds no rows, and the error carries the connection's
        // wording.
        l.ok = false;
        l.error = local.lastErrorInWords();
        return l;
    }
    for (; !rs.eof(); rs.moveNext()) {
        TrackedRow r;
        r.registrationId = rs.integer(0);
        r.registration = rs.integer(1);
        r.instalment = rs.text(2);
        r.amount = rs.money(3);
        r.date = rs.date(4);
        r.chequeNo = rs.text(5);
        r.bank = rs.text(6);
        r.printedFlag = rs.text(7);
        r.posted = rs.text(8);
        r.crmUser = rs.text(9);
        r.crmDate = rs.date(10);
        r.finUser = rs.text(11);
        r.finDate = rs.date(12);
        r.paidBy = rs.text(13);
        r.status = int(rs.integer(14));
        // This is the listing-time stamp that storeReviews hands back to heldAsListed.
        r.stamp = rowStamp(rs);
        l.rows.push_back(r);
    }
    return l;
}

SaveResult storeReviews(db::Connection& local, const QVector<Review>& reviews, qint64 user, const QDate& today)
{
    SaveResult result;
    // On any failure the result reports nothing saved and no skipped instalments, because the
    // transaction is not committed.
    const auto fail = [&]() {
        result.error = local.lastErrorInWords();
        result.saved = 0;
        result.changed.clear();
        result.beingPosted.clear();
        return result;
    };
    db::Transaction tx(local, db::Transaction::Mode::Writer);
    if (!tx.ok())
        return fail();
    const QString where = QStringLiteral("REGISTRATION_ID = ? AND INSTALLMENT_NO = ?");
    for (const Review& r : reviews) {
        db::Values values{{QStringLiteral("CHEQUE_NUMBER"), textOrNull(r.chequeNo)},
                          {QStringLiteral("CUSTOMER_BANK"), textOrNull(r.bank)},
                          {QStringLiteral("CHQ_PRINTED_FLAG"), textOrNull(r.printedFlag)},
                          {QStringLiteral("finID"), user},
                          {QStringLiteral("finDate"), today},
                          // A claim left by a posting that stopped is ended on
                          // the rows written: that posting, should it go on,
                          // finds them taken.
                          {QStringLiteral("postClaim"), 0}};
        // A status text other than these two leaves STATUS unchanged, while the other columns are
        // still written.
        if (r.statusText == QLatin1String("Rejected"))
            values.push_back({QStringLiteral("STATUS"), int(Rejected)});
        else if (r.statusText == QLatin1String("Confirmed"))
            values.push_back({QStringLiteral("STATUS"), int(Confirmed)});
        // A row posted, re-confirmed or reviewed elsewhere since it was
        // listed keeps what that save wrote.
        const std::optional<Held> held = heldAsListed(local, where, {r.registrationId, r.instalment}, r.stamp);
        // No answer from heldAsListed means the read failed, and that fails the whole save.
        if (!held)
            return fail();
        // A row deleted since it was listed is skipped and is counted nowhere.
        if (*held == Held::Gone)
            continue;
        if (*held == Held::Changed) {
            result.changed << r.instalment;
            continue;
        }
        if (*held == Held::BeingPosted) {
            result.beingPosted << r.instalment;
            continue;
        }
        if (!db::update(local, QStringLiteral("XX_CHEQUE_INTERFACE"), values, where, {r.registrationId, r.instalment}))
            return fail();
        // saved counts the reviews that were written, not the rows they touched.
        ++result.saved;
    }
    if (!tx.commit())
        return fail();
    result.ok = true;
    return result;
}

int pendingRegistrationCount(db::Connection& local)
{
    // Counts distinct registration numbers that have at least one confirmed, unposted row; an
    // invalid result reads as 0.
    return db::scalar(local,
                      QStringLiteral("SELECT count(DISTINCT REGISTRATION_NO) FROM XX_CHEQUE_INTERFACE "
                                     "WHERE INTERFACE_FLAG = ? AND STATUS = ?"),
                      {0, int(Confirmed)})
        .toInt();
}

QVector<std::pair<QString, int>> unpostedRegistrations(db::Connection& local)
{
    QVector<std::pair<QString, int>> out;
    db::RecordSet rs(local);
    // Unlike the count, rows of any STATUS are included here; a failed read gives an empty list.
    if (!rs.open(QStringLiteral("SELECT REGISTRATION_NO, count(*) FROM XX_CHEQUE_INTERFACE WHERE INTERFACE_FLAG = ? "
                                "GROUP BY REGISTRATION_NO ORDER BY REGISTRATION_NO"),
                 {0}))
        return out;
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs.text(0), int(rs.integer(1))});
    return out;
}

std::optional<bool> registrationHeld(db::Connection& local, const QString& registration, QString* error)
{
    const std::optional<qint64> reg = registrationNumber(registration);
    // An unreadable registration is reported as not held, not as an error.
    if (!reg)
        return false;
    const QVariant n =
        db::scalar(local, QStringLiteral("SELECT count(*) FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ?"), {*reg});
    if (!n.isValid()) {
        if (error)
            *error = local.lastErrorInWords();
        return std::nullopt;
    }
    // Any row at all counts as held, whatever its status or posting state.
    return n.toInt() > 0;
}

bool clearRegistration(db::Connection& local, const QString& registration, QString* error)
{
    const std::optional<qint64> reg = registrationNumber(registration);
    // An unreadable registration has no rows to delete, so the clearing succeeds.
    if (!reg)
        return true;
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A posting's claim holds its rows against a clearing as against a save.
    db::Transaction tx(local, db::Transaction::Mode::Writer);
    const std::optional<qint64> now = tx.ok() ? claimClock(local) : std::nullopt;
    if (!now)
        return failed(local.lastErrorInWords());
    // On Postgres the rows that are read stay locked until commit, so no claim can be written
    // between the check and the delete.
    const QString hold = local.engine() == db::Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    db::RecordSet rs(local);
    if (!rs.open(QStringLiteral("SELECT postClaim FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ?") + hold, {*reg}))
        return failed(local.lastErrorInWords());
    // A single row under a live claim refuses the whole clearing; claimHolds decides this from the
    // stored claim and the clock read in this transaction.
    for (; !rs.eof(); rs.moveNext())
        if (claimHolds(local, *reg, rs.integer(0), *now))
            return failed(QStringLiteral("Registration %1 is being posted to the finance system at another desktop: "
                                         "nothing was cleared.")
                              .arg(*reg));
    if (!db::exec(local, QStringLiteral("DELETE FROM XX_CHEQUE_INTERFACE WHERE REGISTRATION_NO = ?"), {*reg}) || !tx.commit())
        return failed(local.lastErrorInWords());
    return true;
}

} // namespace pv::finance
