// The print request interface as callers use it, against the recording
// double: the order of the steps, the first refusal ending a print, runs,
// a program without a cheque window, and runs paced by a timer.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "core/chequeprinter.h"
#include "core/timedprintrun.h"
#include "recordingchequeprinter.h"
#include "testenv.h"

using pvtest::RecordingChequePrinter;
using Kind = RecordingChequePrinter::Call::Kind;

namespace {

// A fixed cheque entry; 4711 is its number, which the double's printed records are checked
// against.
pv::ChequeEntry entry()
{
    return {QStringLiteral("Hamid Traders"), QDate(2026, 3, 14), QStringLiteral("1250.50"), QStringLiteral("INV 7"),
            qint64(4711)};
}

// Collects the kinds of calls the double recorded, in the order they were made, for comparison
// with an expected list of steps.
std::vector<Kind> kinds(const RecordingChequePrinter& p)
{
    std::vector<Kind> k;
    for (const auto& c : p.calls)
        k.push_back(c.kind);
    return k;
}

} // namespace

TEST(ChequePrinter, WithoutChequeWindowEveryStepIsRefused)
{
    // With no recording double alive, the printer from pv::chequePrinter() refuses both
    // printCheque and a direct print with "No cheque window."
    pv::ChequePrinter& none = pv::chequePrinter();
    const pv::PrintResult r = pv::printCheque(none, 3, entry(), {.account = 3, .record = true});
    EXPECT_EQ(r.outcome, pv::PrintResult::Outcome::Refused);
    EXPECT_EQ(r.reason, "No cheque window.");
    EXPECT_FALSE(none.print({.account = 3}).printed());
}

TEST(ChequePrinter, PrintChequeTakesTheStepsInOrderAndStopsAtTheFirstRefusal)
{
    struct Case {
        const char* name;
        bool design;
        bool refuseAccount;
        bool refuseWords;
        std::vector<Kind> steps;
        pv::PrintResult::Outcome outcome;
    };
    // printCheque stops at the first refused step. Design mode and a refused account end after
    // SelectAccount, refused words end after RunWords, and only the case with no refusal reaches
    // Print.
    const Case cases[] = {
        {"all steps", false, false, false, {Kind::SelectAccount, Kind::PutCheque, Kind::RunWords, Kind::Print},
         pv::PrintResult::Outcome::Printed},
        {"design mode", true, false, false, {Kind::SelectAccount}, pv::PrintResult::Outcome::Refused},
        {"no design for the account", false, true, false, {Kind::SelectAccount}, pv::PrintResult::Outcome::Refused},
        {"words refused", false, false, true, {Kind::SelectAccount, Kind::PutCheque, Kind::RunWords},
         pv::PrintResult::Outcome::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingChequePrinter p;
        p.designMode = c.design;
        if (c.refuseAccount)
            p.refusedAccounts.insert(3, QStringLiteral("no design"));
        if (c.refuseWords)
            p.wordsRefusal = QStringLiteral("no words");
        // Printing goes through pv::chequePrinter() rather than p itself, yet p records the calls,
        // so the double is reached through that accessor while it exists.
        const pv::PrintResult r = pv::printCheque(pv::chequePrinter(), 3, entry(), {.account = 3, .record = true});
        EXPECT_EQ(kinds(p), c.steps);
        EXPECT_EQ(r.outcome, c.outcome);
        // The double has one printed cheque exactly when the result reports a print.
        EXPECT_EQ(p.printed.size(), r.printed() ? 1u : 0u);
    }
}

TEST(ChequePrinter, TheDoubleHoldsCallersToTheContract)
{
    RecordingChequePrinter p;
    ASSERT_FALSE(p.selectAccount(3));
    ASSERT_FALSE(p.putCheque(entry()));
    // After account 3 is shown, a print for account 4 is refused, and so is one asking for both
    // record and reprint. The plain recorded print succeeds with recordedKey 1.
    EXPECT_FALSE(p.print({.account = 4}).printed()) << "another account than the one shown";
    EXPECT_FALSE(p.print({.account = 3, .record = true, .reprint = true}).printed());
    const pv::PrintResult r = p.print({.account = 3, .record = true});
    ASSERT_TRUE(r.printed());
    EXPECT_EQ(r.recordedKey, 1);
    ASSERT_EQ(p.printed.size(), 1u);
    EXPECT_EQ(p.printed[0].account, 3);
    EXPECT_EQ(p.printed[0].entry.number, 4711);
    EXPECT_EQ(p.printed[0].entry.payee, "Hamid Traders");
}

TEST(ChequePrinter, ARunCoversEveryChequePrintedWhileItLives)
{
    RecordingChequePrinter p;
    {
        // The run stays open for its whole scope and is ended by its destructor at the closing
        // brace. Each of the three prints inside is marked inRun, and exactly one run is begun and
        // ended.
        pv::ChequePrintRun run(pv::chequePrinter());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(pv::printCheque(pv::chequePrinter(), 5, entry(), {.account = 5}).printed());
        EXPECT_EQ(p.openRuns(), 1);
    }
    EXPECT_EQ(p.openRuns(), 0);
    EXPECT_EQ(p.runsBegun, 1);
    EXPECT_EQ(p.runsEnded(), 1);
    ASSERT_EQ(p.printed.size(), 3u);
    for (const auto& c : p.printed)
        EXPECT_TRUE(c.inRun);
    EXPECT_FALSE(p.printed[0].entry.number == std::nullopt);
}

// A run paced by a timer: steps in order, one at a time even when a step
// runs an event loop of its own (as a message box does), the print run open
// for the steps and closed before the end is reported.
TEST(TimedPrintRun, StepsOneAtATimeAndEndsOnce)
{
    RecordingChequePrinter printer;
    QTimer timer;
    timer.setInterval(0);
    int steps = 0, nested = 0, depth = 0, finished = 0;
    std::vector<int> openDuringSteps;
    pv::TimedPrintRun run(
        &timer,
        [&] {
            ++steps;
            ++depth;
            nested = std::max(nested, depth);
            openDuringSteps.push_back(printer.openRuns());
            // a message box's own event loop, long enough for many ticks
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 20)
                QCoreApplication::processEvents();
            --depth;
            // Steps 1 and 2 return true; step 3 returns 3 < 3, which is false, and the run ends,
            // so steps is 3.
            return steps < 3;
        },
        [&](const QString& outputError) {
            ++finished;
            EXPECT_EQ(outputError, "");
            EXPECT_EQ(printer.openRuns(), 0) << "the preview is closed first";
        });
    run.start(printer);
    EXPECT_TRUE(run.running());
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), pvtest::patienceMs);
    // Processes events once more after the run has stopped, so any late tick would show up as an
    // extra step or a second end.
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(openDuringSteps, std::vector<int>({1, 1, 1}));
    EXPECT_EQ(printer.runsBegun, 1);
}

TEST(TimedPrintRun, StoppingInAStepEndsWithoutTheEndAndStartingAgainRestarts)
{
    RecordingChequePrinter printer;
    QTimer timer;
    timer.setInterval(0);
    int steps = 0, finished = 0;
    std::function<bool()> during;
    pv::TimedPrintRun run(&timer, [&] { ++steps; return during(); }, [&](const QString&) { ++finished; });

    pv::TimedPrintRun* self = &run;
    // The step stops the run yet still returns true. Exactly one step runs, the end callback is
    // never called, and the print run is closed; qWait(20) gives any stray tick a chance to show.
    during = [self] { self->stop(); return true; };
    run.start(printer);
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), pvtest::patienceMs);
    QTest::qWait(20);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(printer.openRuns(), 0);

    // started again inside a step: the run goes on in a new print run
    steps = 0;
    bool restarted = false;
    during = [&] {
        if (!restarted) {
            restarted = true;
            // Calling start inside the first step opens a new print run. runsBegun reaches 3: one
            // for the stopped run, one for this start and one for the restart. steps counts to 4
            // with a single end.
            run.start(printer);
        }
        return steps < 4;
    };
    run.start(printer);
    QTRY_VERIFY_WITH_TIMEOUT(!run.running(), pvtest::patienceMs);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(printer.runsBegun, 3);
    EXPECT_EQ(printer.openRuns(), 0);
}
