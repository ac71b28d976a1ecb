#pragma once
// The one way other windows print a cheque: through the cheque window, which
// implements ChequePrinter. A caller selects the account, puts the cheque's
// fields into the window, runs the words action and prints with a request:
//
//     pv::ChequePrinter& printer = pv::chequePrinter();
//     const pv::PrintResult r = pv::printCheque(printer, accountKey, entry, {.account = accountKey, .record = true});
//
// A caller that prints many cheques as one run (a batch, a reprint
// selection, an import) holds a ChequePrintRun from its first cheque to its
// last: the PDF printer then writes one file, an installed printer gets one
// job per cheque, and the run's state is cleared when the run object goes.
//
// Nothing a request asks for outlives its call: the cheque window's own
// "&Print" asks and checks as always before and after any request.
//
// The header lies below the windows that print (and below the cheque window
// itself); the program installs the cheque window as the source, tests
// install a recording double (pvtest::RecordingChequePrinter).
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pv {

// Why a step was not taken.
struct Refusal {
    QString reason;
    bool shown = false;   // the cheque window has shown it already
};

// The fields of one cheque as a caller writes them into the window.
struct ChequeEntry {
    QString payee;
    QDate date;
    QString amount;      // the figures, as typed into the amount box
    QString reference;
    // The cheque number printed and recorded exactly as given; the words
    // action keeps it. Without one the words action proposes the account's
    // next number, as it does for a cheque typed by hand.
    std::optional<qint64> number;
};

// The cheques one caller has held back (PrintRequest::hold) and not yet
// finished or dropped: their drawn pages and the rows they will take. Each
// caller holds its own (ChequePrinter::newHold); what one finishes or drops
// is never another's, and closing the print preview changes nothing of it.
// Cheques still held when the hold goes are neither printed nor recorded.
class ChequeHold {
public:
    virtual ~ChequeHold() = default;
    // How many cheques are held.
    virtual int held() const = 0;
};

// How one cheque is printed. Each option holds for this call only.
struct PrintRequest {
    // The account the cheque belongs to. It must be the one the window shows
    // (selectAccount): a cheque is never printed on another account's design.
    qint64 account = 0;
    // Add the printed cheque to the register as "Printed", without asking.
    bool record = false;
    // A reprint of a cheque of the register: nothing is recorded (a reprint
    // asking to be recorded is refused), the payee box is not given the focus
    // afterwards, and an account other than the shown one is refused with the
    // cheque window's own message.
    bool reprint = false;
    // Close the print preview after this cheque.
    bool unloadPreview = false;
    // With record, inside a run: the cheque's page is drawn but held back
    // in this hold, and its register row is not taken yet (the result is
    // Held). The caller finishes its held cheques at its own flush points
    // (finishHeld), which takes all their rows and pushes all their pages
    // out with a commit or two in all instead of two per cheque, or drops
    // them (dropHeld).
    ChequeHold* hold = nullptr;
    // With record: the cheque's own register row, stored "Prepared" before
    // (a cheque saved together with its voucher). The print takes that row
    // instead of adding one: before paper it must still be "Prepared",
    // hold the account, number, amount, payee and date that are printed and
    // be printed on no other desktop, and it is claimed for this print (else
    // the print is refused); when the page is out it is set "Printed" with
    // the words. A print that fails leaves it "Prepared" and unclaimed. Not
    // held.
    std::optional<qint64> preparedRow = std::nullopt;
};

struct PrintResult {
    // Held: drawn for a held request; printed or not once finishHeld says.
    enum class Outcome { Printed, Refused, Failed, Held };
    Outcome outcome = Outcome::Refused;
    // The register key of the row recorded for the cheque, when one was.
    std::optional<qint64> recordedKey;
    // Why it was refused or failed.
    QString reason;
    // The cheque window has shown the reason already: the caller does not
    // say it again.
    bool shown = false;

    bool printed() const { return outcome == Outcome::Printed; }
    bool held() const { return outcome == Outcome::Held; }
    static PrintResult printedCheque(std::optional<qint64> recordedKey = std::nullopt);
    static PrintResult heldCheque();
    static PrintResult refused(const QString& reason);
    static PrintResult failed(const QString& reason);
    PrintResult shownAlready() const;
};

// What finishing the held cheques came to: the first `printed` of the
// `held` cheques are printed and recorded "Printed"; when that is fewer than
// all, `stop` says why the next was not (its number was taken meanwhile, its
// row or its page failed; the window has said so) and none after it was
// printed or recorded.
struct HeldOutcome {
    int held = 0;
    int printed = 0;
    PrintResult stop;
    bool complete() const { return printed == held; }
};

class ChequePrinter {
public:
    virtual ~ChequePrinter() = default;

    // The layout designer is on: every step below is refused.
    virtual bool inDesignMode() const = 0;
    // The account the window shows; 0 when none.
    virtual qint64 shownAccount() const = 0;
    // Shows the account as choosing it in the bank menu does (design,
    // settings, fonts and field places; amount, words and reference cleared).
    // Its design, label and settings are read whole before any of them is
    // shown. Refused, in words, when the bank menu would not offer it (no
    // cheque design, inactive, another company's), when it has no settings
    // row, or when a read failed: the window then shows, whole, the account
    // it showed. From here to print(), every read of the account's load (its
    // design and settings read again by the words action, the running
    // total, the next number) that fails refuses the request.
    virtual std::optional<Refusal> selectAccount(qint64 accAutokey) = 0;
    // Writes the cheque's fields into the window (no question about the date
    // or the number is asked).
    virtual std::optional<Refusal> putCheque(const ChequeEntry& entry) = 0;
    // The words action ("&Words"). An amount the words cannot name is
    // refused (the window says why, as its own action does).
    virtual std::optional<Refusal> runWords() = 0;
    // Prints the cheque the window holds, at once, on the cheque printer.
    // Refused: design mode, no account or not the requested one, an amount
    // without words, an unknown printer, a number already in the register
    // when recording. Failed: the printing or the record went wrong. The
    // window and the preview show why, as they do for their own "&Print",
    // but for design mode, which callers test first (inDesignMode) and tell
    // in their own words. After a print the entry is cleared for the next.
    virtual PrintResult print(const PrintRequest& request) = 0;
    // A hold for the cheques one caller will hold back (PrintRequest::hold).
    virtual std::unique_ptr<ChequeHold> newHold() = 0;
    // The cheques of the hold, held since its last finish: their register
    // rows taken, their pages out, their rows "Printed", in that order, as
    // far as the first that cannot be.
    virtual HeldOutcome finishHeld(ChequeHold& hold) = 0;
    // Drops the cheques of the hold: none of them is printed or recorded.
    virtual void dropHeld(ChequeHold& hold) = 0;

    // Opens a run of many cheques, open while the returned token lives (it
    // may outlive the printer). Runs nest, the outermost one counts; when it
    // ends the print preview is closed.
    virtual std::shared_ptr<void> beginRun() = 0;
};

// Holds a run for as long as it lives; a window that prints one cheque per
// timer tick keeps one from its first cheque to its last.
class ChequePrintRun {
public:
    explicit ChequePrintRun(ChequePrinter& printer) : token_(printer.beginRun()) {}

    // Puts out what the run keeps so far: the PDF printer's pages of cheques
    // printed without a register row wait for it in the run's file. False,
    // with what reached the file and what did not, when they could not be
    // put there; a run that ends without it says so itself.
    bool finish(QString* error);

private:
    std::shared_ptr<void> token_;
};

// Selects the account, puts the entry, runs the words action and prints:
// the first refusal ends it.
PrintResult printCheque(ChequePrinter& printer, qint64 accAutokey, const ChequeEntry& entry,
                        const PrintRequest& request);

// What a window that prints through the cheque window says when the layout
// designer is on.
QString designModeText();

// The cheque window, loaded on first use. Without an installed source every
// step is refused ("No cheque window.").
ChequePrinter& chequePrinter();
// The program installs the cheque window; an empty source removes it.
void setChequePrinterSource(std::function<ChequePrinter&()> source);

} // namespace pv
