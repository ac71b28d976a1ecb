/*
 * Builds PrintResult values, chains the steps of printing one cheque, and keeps the installable
 * source that chequePrinter() returns. printCheque runs selectAccount, putCheque, runWords and
 * print in that order and stops at the first refusal. While no source is installed, a local
 * ChequePrinter refuses every step with one fixed reason.
 */
#include "core/chequeprinter.h"

#include "platform/printing.h"

namespace pv {

PrintResult PrintResult::printedCheque(std::optional<qint64> recordedKey)
{
    PrintResult r;
    r.outcome = Outcome::Printed;
    r.recordedKey = recordedKey;
    return r;
}

PrintResult PrintResult::heldCheque()
{
    PrintResult r;
    r.outcome = Outcome::Held;
    return r;
}

PrintResult PrintResult::refused(const QString& reason)
{
    PrintResult r;
    r.outcome = Outcome::Refused;
    r.reason = reason;
    return r;
}

PrintResult PrintResult::failed(const QString& reason)
{
    PrintResult r;
    r.outcome = Outcome::Failed;
    r.reason = reason;
    return r;
}

// Copies the result and marks its reason as already shown, so callers do not report it a second
// time.
PrintResult PrintResult::shownAlready() const
{
    PrintResult r = *this;
    r.shown = true;
    return r;
}

PrintResult printCheque(ChequePrinter& printer, qint64 accAutokey, const ChequeEntry& entry,
                        const PrintRequest& request)
{
    // Each step runs only while the earlier ones returned no Refusal. The first Refusal becomes a
    // Refused result, and its shown flag carries over into the result's shown.
    std::optional<Refusal> r = printer.selectAccount(accAutokey);
    if (!r)
        r = printer.putCheque(entry);
    if (!r)
        r = printer.runWords();
    if (!r)
        return printer.print(request);
    const PrintResult refused = PrintResult::refused(r->reason);
    return r->shown ? refused.shownAlready() : refused;
}

namespace {

// Stands in while no cheque window is part of the program.
class NoChequeWindow final : public ChequePrinter {
public:
    bool inDesignMode() const override { return false; }
    qint64 shownAccount() const override { return 0; }
    std::optional<Refusal> selectAccount(qint64) override { return Refusal{reason()}; }
    std::optional<Refusal> putCheque(const ChequeEntry&) override { return Refusal{reason()}; }
    std::optional<Refusal> runWords() override { return Refusal{reason()}; }
    PrintResult print(const PrintRequest&) override { return PrintResult::refused(reason()); }
    std::unique_ptr<ChequeHold> newHold() override { return std::make_unique<NoHold>(); }
    // An empty HeldOutcome has held 0 and printed 0, so complete() is true: there is nothing to
    // finish.
    HeldOutcome finishHeld(ChequeHold&) override { return {}; }
    void dropHeld(ChequeHold&) override {}
    // The token owns a single int and carries no run state, so dropping it changes nothing.
    std::shared_ptr<void> beginRun() override { return std::make_shared<int>(0); }

private:
    // Nothing is ever held without a cheque window.
    class NoHold final : public ChequeHold {
    public:
        int held() const override { return 0; }
    };
    static QString reason() { return QStringLiteral("No cheque window."); }
};

// The source lives in a function-local static created on first call, so chequePrinter and
// setChequePrinterSource always share the one slot.
std::function<ChequePrinter&()>& source()
{
    static std::function<ChequePrinter&()> s;
    return s;
}

} // namespace

bool ChequePrintRun::finish(QString* error)
{
    // Delegates to the print module's finishDocuments; the run token takes no part in it.
    return pv::print::finishDocuments(error);
}

QString designModeText()
{
    return QStringLiteral("The Form is in Design Mode.Cannot Continue");
}

ChequePrinter& chequePrinter()
{
    static NoChequeWindow none;
    // The source is called on every use. An empty function falls back to the single static
    // NoChequeWindow, which holds no state.
    return source() ? source()() : none;
}

void setChequePrinterSource(std::function<ChequePrinter&()> s)
{
    source() = std::move(s);
}

} // namespace pv
