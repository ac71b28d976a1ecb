/*
 * Keeps a program-wide list of every living HeldCopies, added on construction and removed on
 * destruction, so that anyHolds can search the cheques of all holds at once.
 */
#include "printing/heldcopies.h"

#include <algorithm>

namespace pv::printing {

namespace {
QVector<const HeldCopies*>& liveHolds()
{
    // A function-local static, built on first use.
    static QVector<const HeldCopies*> holds;
    return holds;
}
} // namespace

HeldCopies::HeldCopies()
{
    liveHolds().push_back(this);
}

HeldCopies::~HeldCopies()
{
    liveHolds().removeOne(this);
}

void HeldCopies::drop()
{
    cheques.clear();
    firstDocument.clear();
    documents.drop(0);
}

bool HeldCopies::anyHolds(qint64 accAutokey, qint64 number)
{
    return std::any_of(liveHolds().begin(), liveHolds().end(), [&](const HeldCopies* h) {
        return std::any_of(h->cheques.begin(), h->cheques.end(), [&](const HeldCheque& c) {
            return c.row.accAutokey == accAutokey && c.row.cno == number;
        });
    });
}

} // namespace pv::printing
