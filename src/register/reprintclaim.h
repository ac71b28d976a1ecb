#pragma once
// The claim a reprint of a stored register row takes before its leaf comes
// out, shared by the register's reprint and the issued cheque window's
// print, so that no other desktop prints, changes or deletes the row
// meanwhile and neither prints a second leaf of a cheque being printed.
#include <QString>

class QWidget;

namespace pv::reg {

struct ReprintClaim {
    enum class Outcome { Claimed, Declined, Refused } outcome = Outcome::Refused;
    qint64 token = 0;   // Claimed: the claim, to release
    QString text;       // Refused: why, ending "Nothing was printed."
};

// A claim older than the stale age is asked about (with `parent`) before it
// is taken over; Declined when the user leaves it.
ReprintClaim claimForReprint(qint64 key, QWidget* parent);

}   // namespace pv::reg
