#pragma once
// A cheque printer that records what a caller asked of the cheque window and
// answers as scripted. While it lives it is the program's cheque printer
// (pv::chequePrinter()), so a window under test prints through it.
#include <deque>
#include <functional>
#include <vector>

#include <QMap>

#include "core/chequeprinter.h"

namespace pvtest {

class RecordingChequePrinter final : public pv::ChequePrinter {
public:
    RecordingChequePrinter();
    ~RecordingChequePrinter() override;
    RecordingChequePrinter(const RecordingChequePrinter&) = delete;
    RecordingChequePrinter& operator=(const RecordingChequePrinter&) = delete;

    // Every step asked for, in order.
    struct Call {
        enum class Kind { SelectAccount, PutCheque, RunWords, Print, BeginRun, FinishHeld, DropHeld };
        Kind kind;
        qint64 account = 0;          // SelectAccount: the key asked for
        pv::ChequeEntry entry;       // PutCheque
        pv::PrintRequest request;    // Print
        int held = 0;                // FinishHeld: the cheques held then
    };
    std::vector<Call> calls;

    // A cheque that print() answered as printed: the account shown, the
    // entry held then, the request, and whether a run was open.
    struct Printed {
        qint64 account = 0;
        pv::ChequeEntry entry;
        pv::PrintRequest request;
        bool inRun = false;
    };
    std::vector<Printed> printed;

    int runsBegun = 0;
    int runsEnded() const { return *ended_; }
    int openRuns() const { return runsBegun - *ended_; }

    // ---- Script
    bool designMode = false;
    // Accounts whose selection is refused, with the reason.
    QMap<qint64, QString> refusedAccounts;
    // The words action's refusal, when it should refuse.
    std::optional<QString> wordsRefusal;
    // The answers of the next print() calls. With none left, a print of the
    // shown account is printed (with a new register key when it records).
    std::deque<pv::PrintResult> printResults;
    qint64 nextKey = 1;
    // A cheque printed also ends a one-page document (its payee) on the PDF
    // printer, inside a run's one file as the cheque window's runs do, so a
    // caller meets the file's failures.
    bool pdfPages = false;
    // A held request (hold with record) printed by default is answered Held;
    // finishHeld answers the next of these (its `held` set to the number
    // held), or all of them printed.
    std::deque<pv::HeldOutcome> heldOutcomes;
    // Called as each print() begins: what happens meanwhile on the desktop
    // or another one while the page goes out.
    std::function<void()> onPrint;
    // The cheques held in every hold together.
    int holding() const { return held_; }

    // ---- pv::ChequePrinter
    bool inDesignMode() const override { return designMode; }
    qint64 shownAccount() const override { return shown_; }
    std::optional<pv::Refusal> selectAccount(qint64 accAutokey) override;
    std::optional<pv::Refusal> putCheque(const pv::ChequeEntry& entry) override;
    std::optional<pv::Refusal> runWords() override;
    pv::PrintResult print(const pv::PrintRequest& request) override;
    std::shared_ptr<void> beginRun() override;
    std::unique_ptr<pv::ChequeHold> newHold() override;
    pv::HeldOutcome finishHeld(pv::ChequeHold& hold) override;
    void dropHeld(pv::ChequeHold& hold) override;

    // The steps of one kind, in order.
    std::vector<Call> callsOf(Call::Kind kind) const;

private:
    struct Hold final : pv::ChequeHold {
        int count = 0;
        int held() const override { return count; }
    };
    std::optional<pv::Refusal> designRefusal() const;
    int takeHeld(pv::ChequeHold& hold);

    qint64 shown_ = 0;
    int held_ = 0;
    pv::ChequeEntry entry_;
    // Counted by the run tokens, which may outlive the double.
    std::shared_ptr<int> ended_ = std::make_shared<int>(0);
};

} // namespace pvtest
