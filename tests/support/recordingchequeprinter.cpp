/*
 * Records each call a window makes to the cheque printer and answers it by rules the test sets.
 * The constructor installs this object as the cheque printer source and the destructor clears it,
 * so the object must outlive every use. selectAccount sets the shown account, putCheque the
 * pending entry, and print consumes both. Held cheques are counted both in held_ and in each Hold,
 * and finishHeld or dropHeld takes them back out.
 */
#include "recordingchequeprinter.h"

#include "platform/printing.h"
#include <utility>

namespace pvtest {

RecordingChequePrinter::RecordingChequePrinter()
{
    // The lambda captures `this`, so the source hands out a reference to this object until the
    // destructor resets it.
    pv::setChequePrinterSource([this]() -> pv::ChequePrinter& { return *this; });
}

RecordingChequePrinter::~RecordingChequePrinter()
{
    pv::setChequePrinterSource({});
}

std::optional<pv::Refusal> RecordingChequePrinter::designRefusal() const
{
    // Design mode refuses every step; each method records its call first, so `calls` still shows
    // the attempt.
    if (designMode)
        return pv::Refusal{QStringLiteral("The Form is in Design Mode.Cannot Continue")};
    return std::nullopt;
}

std::optional<pv::Refusal> RecordingChequePrinter::selectAccount(qint64 accAutokey)
{
    calls.push_back({Call::Kind::SelectAccount, accAutokey, {}, {}});
    if (auto r = designRefusal())
        return r;
    if (refusedAccounts.contains(accAutokey))
        return pv::Refusal{refusedAccounts.value(accAutokey)};
    // Choosing an account clears the pending entry, so a cheque put for the previous account is
    // never printed on this one.
    shown_ = accAutokey;
    entry_ = {};
    return std::nullopt;
}

std::optional<pv::Refusal> RecordingChequePrinter::putCheque(const pv::ChequeEntry& entry)
{
    calls.push_back({Call::Kind::PutCheque, 0, entry, {}});
    if (auto r = designRefusal())
        return r;
    entry_ = entry;
    return std::nullopt;
}

std::optional<pv::Refusal> RecordingChequePrinter::runWords()
{
    calls.push_back({Call::Kind::RunWords, 0, {}, {}});
    if (auto r = designRefusal())
        return r;
    if (wordsRefusal)
        return pv::Refusal{*wordsRefusal};
    return std::nullopt;
}

pv::PrintResult RecordingChequePrinter::print(const pv::PrintRequest& request)
{
    calls.push_back({Call::Kind::Print, 0, {}, request});
    // The hook runs before the outcome is decided, even when the call is then refused.
    if (onPrint)
        onPrint();
    pv::PrintResult result;
    if (auto r = designRefusal()) {
        result = pv::PrintResult::refused(r->reason);
    } else if (!printResults.empty()) {
        result = printResults.front();
        printResults.pop_front();
    } else if (request.account == 0 || request.account != shown_) {
        // As the cheque window does: never on the design of another account.
        result = pv::PrintResult::refused(QStringLiteral("Not the account shown."));
    } else if (request.reprint && request.record) {
        result = pv::PrintResult::refused(QStringLiteral("A reprint is not recorded."));
    } else if (request.hold && request.record && openRuns() > 0) {
        result = pv::PrintResult::heldCheque();
    } else {
        // A recorded cheque takes preparedRow when the request has one, and otherwise nextKey,
        // which then advances: with nextKey 5 the row is 5 and nextKey becomes 6.
        result = pv::PrintResult::printedCheque(
            request.record ? std::optional<qint64>(request.preparedRow.value_or(nextKey++)) : std::nullopt);
    }
    if (result.held()) {
        ++held_;
        if (auto* hold = dynamic_cast<Hold*>(request.hold))
            ++hold->count;
    }
    // With pdfPages set, the payee is printed to a real PDF page; if endDoc fails, the result
    // becomes a failure and the cheque is not listed in `printed`.
    if (result.printed() && pdfPages) {
        pv::print::Printer page(pv::print::pdfPrinterName());
        page.print(entry_.payee);
        if (!page.endDoc())
            result = pv::PrintResult::failed(page.lastError());
    }
    // The entry is cleared after each cheque printed or held, so the next print needs a new
    // putCheque.
    if (result.printed() || result.held()) {
        printed.push_back({shown_, entry_, request, openRuns() > 0});
        entry_ = {};
    }
    return result;
}

std::shared_ptr<void> RecordingChequePrinter::beginRun()
{
    calls.push_back({Call::Kind::BeginRun, 0, {}, {}});
    ++runsBegun;
    struct Token {
        std::optional<pv::print::DocumentGroup> group;
    };
    // The token is erased to void; the custom deleter keeps the right destructor and counts the
    // run as ended when the last owner lets go.
    auto* token = new Token;
    if (pdfPages)
        token->group.emplace();
    // ended_ is captured by value rather than reached through `this`.
    return std::shared_ptr<void>(token, [ended = ended_](Token* t) {
        delete t;
        ++*ended;
    });
}

std::unique_ptr<pv::ChequeHold> RecordingChequePrinter::newHold()
{
    return std::make_unique<Hold>();
}

// The cheques of the hold, taken out of it: how many there were.
int RecordingChequePrinter::takeHeld(pv::ChequeHold& hold)
{
    auto* h = dynamic_cast<Hold*>(&hold);
    // std::exchange zeroes the hold's count and returns the old value; a hold of another type
    // yields 0.
    const int n = h ? std::exchange(h->count, 0) : 0;
    held_ -= n;
    return n;
}

pv::HeldOutcome RecordingChequePrinter::finishHeld(pv::ChequeHold& hold)
{
    const int n = takeHeld(hold);
    calls.push_back({Call::Kind::FinishHeld, 0, {}, {}, n});
    // By default every held cheque counts as printed; a queued outcome replaces this, but `held`
    // is always set to the real count.
    pv::HeldOutcome r{.held = n, .printed = n, .stop = {}};
    if (!heldOutcomes.empty()) {
        r = heldOutcomes.front();
        heldOutcomes.pop_front();
        r.held = n;
    }
    return r;
}

void RecordingChequePrinter::dropHeld(pv::ChequeHold& hold)
{
    calls.push_back({Call::Kind::DropHeld, 0, {}, {}});
    // Dropping takes the cheques out without printing them; the call is recorded without a count.
    takeHeld(hold);
}

std::vector<RecordingChequePrinter::Call> RecordingChequePrinter::callsOf(Call::Kind kind) const
{
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

} // namespace pvtest
