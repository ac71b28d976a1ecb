/*
 * Turns the printing module's row claim into the register's reprint outcome. A claim reported
 * stale is put to the user first, and only a yes retries it with the final argument true, taking
 * it over. Changed and PrintedAlready keep the stored row, and only Claimed carries a token.
 */
#include "register/reprintclaim.h"

#include "platform/db.h"
#include "platform/dialogs.h"
#include "printing/print_record.h"

namespace pv::reg {

ReprintClaim claimForReprint(qint64 key, const pv::printing::ShownCheque& shown, QWidget* parent)
{
    using Claim = pv::printing::PreparedClaim;
    Claim claim = pv::printing::claimRow(pv::db::mainCon(), key, shown);
    if (claim.outcome == Claim::Outcome::Stale) {
        if (!pv::dlg::ask(claim.text, {}, pv::dlg::Icon::Question, parent))
            return {ReprintClaim::Outcome::Declined, 0, {}, {}};
        claim = pv::printing::claimRow(pv::db::mainCon(), key, shown, true);
    }
    if (claim.outcome == Claim::Outcome::Changed)
        return {ReprintClaim::Outcome::Changed, 0, {}, claim.row};
    if (claim.outcome == Claim::Outcome::PrintedAlready)
        return {ReprintClaim::Outcome::PrintedAlready, 0, {}, claim.row};
    // Any outcome not handled above becomes Refused, keeping the claim's own text as the reason.
    if (claim.outcome != Claim::Outcome::Claimed)
        return {ReprintClaim::Outcome::Refused, 0, claim.text, {}};
    return {ReprintClaim::Outcome::Claimed, claim.token, {}, claim.row};
}

}   // namespace pv::reg
