#pragma once
// The claim a reprint of a stored register row takes before its leaf comes
// out, shared by the register's reprint and the issued cheque window's
// print, so that no other desktop prints, changes or deletes the row
// meanwhile and neither prints a second leaf of a cheque being printed.
// The row is read under the claim's lock and must still hold the cheque the
// window shows: a row another desktop changed after the window read it is
// not printed, so no leaf differs from the row it belongs to.
#include <QString>

#include "data/chequestore.h"

class QWidget;

namespace pv::printing {
struct ShownCheque;
}

namespace pv::reg {

struct ReprintClaim {
    // Changed: the row no longer holds the cheque shown (nothing claimed).
    // PrintedAlready: it holds it, but is "Printed" where the window showed
    // another status (nothing claimed; printing::PreparedClaim).
    enum class Outcome { Claimed, Declined, Refused, Changed, PrintedAlready } outcome = Outcome::Refused;
    qint64 token = 0;   // Claimed: the claim, to release
    QString text;       // Refused: why, ending "Nothing was printed."
    // Claimed, Changed and PrintedAlready: the row as stored when the claim
    // was asked for.
    pv::store::ChequeRow row;
};

// A claim older than the stale age is asked about (with `parent`) before it
// is taken over; Declined when the user leaves it.
ReprintClaim claimForReprint(qint64 key, const pv::printing::ShownCheque& shown, QWidget* parent);

}   // namespace pv::reg
