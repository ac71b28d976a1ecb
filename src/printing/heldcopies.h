#pragma once
// The cheques one caller of the cheque window holds back in a run
// (pv::PrintRequest::hold): each one's register row, built when it was
// drawn, and its drawn pages, kept together in the caller's hold. The hold
// is the caller's alone and outlives any print preview: the preview that
// drew a cheque may be closed and another one opened before the hold is
// finished (frmPrevew::finishHeld) or dropped.
#include <QVector>

#include "core/chequeprinter.h"
#include "platform/printing.h"
#include "printing/print_record.h"

namespace pv::printing {

class HeldCopies final : public pv::ChequeHold {
public:
    HeldCopies();
    ~HeldCopies() override;
    HeldCopies(const HeldCopies&) = delete;
    HeldCopies& operator=(const HeldCopies&) = delete;

    int held() const override { return int(cheques.size()); }
    // Drops every held cheque: no page, no row.
    void drop();
    // Whether a held cheque of any hold of the program carries that number
    // of that account: it is as good as taken.
    static bool anyHolds(qint64 accAutokey, qint64 number);

    QVector<HeldCheque> cheques;     // in the order they were drawn
    QVector<int> firstDocument;      // where each one's documents begin in `documents`
    pv::print::HeldDocuments documents;
};

} // namespace pv::printing
