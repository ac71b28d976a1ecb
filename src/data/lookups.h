#pragma once
// Look-ups of a bank account by its key or by its label (AccBank) on the
// shared connection. A look-up never fails for lack of a row: it returns its
// neutral value. A failing query returns the neutral value too, sets *ok to
// false and leaves the reason in mainCon().lastError().
//
// Labels are not unique across companies, so a look-up by label only sees
// the accounts of the current company (session().curCompAutokey).
#include <QString>
#include <optional>

namespace pv {

// The account key of a label; 0 when none.
qint64 getAccAutokey(const QString& accBank, bool* ok = nullptr);
// The label of an account key; empty when none.
QString getAccBank(qint64 accAutokey, bool* ok = nullptr);
// "Bank (AccNo)" of a label; "Not Found" when none.
QString getAccCaption(const QString& accBank, bool* ok = nullptr);
// The bank name of an account key; the key as decimal text when none.
QString getBankByAutokey(qint64 accAutokey, bool* ok = nullptr);
// The bank name of a label; empty when none.
QString getBankByAccBank(const QString& accBank, bool* ok = nullptr);
// The sub-units ("100" or "1000") of a label's print settings; empty when none.
QString getAccSub(const QString& accBank, bool* ok = nullptr);
// The number of the account's newest issued cheque (highest key with
// amtRec 0); 0 when none or on any failure.
qint64 lastChequeNo(qint64 accAutokey);

// The payee list's stamp (that of the newest row of its change log), which
// every change of tblPartyName renews (any desktop's); nothing when it
// cannot be read.
std::optional<qint64> payeeListStamp();

// Whether a window's list of a company's payees still shows what the
// database holds, so that a list of hundreds of thousands of names is filled
// only when it changed.
class PayeeListWatch {
public:
    // True when the list is to be filled: not filled yet, filled for another
    // company, the payees changed since, or the stamp cannot be read.
    // Remembers the stamp seen before the fill that follows.
    bool changed(qint64 company);
    // The fill failed: the next call says changed.
    void forget() { stamp_.reset(); }

private:
    std::optional<qint64> stamp_;
    qint64 company_ = 0;
};

} // namespace pv
