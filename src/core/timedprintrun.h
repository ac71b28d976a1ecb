#pragma once
// A print run paced by a window's timer: one step per tick (at a tick of 0,
// the steps of up to a screen frame's time per tick), the cheque window's
// print run open from the first step to the last, so the PDF printer writes
// one file and the preview closes when the run ends.
//
// A step that shows a message (or prints, which may) runs its own event
// loop; the timer is stopped for the length of a step, so the next tick
// never starts inside the previous one and rows are handled in order, each
// once. A window holds the run while it asks a question about the rows
// (hold/release): no step starts until the answer is in.
#include <QTimer>
#include <functional>
#include <memory>

#include "core/chequeprinter.h"

namespace pv {

class TimedPrintRun {
public:
    // `step` handles one tick and answers whether the run goes on; `finished`
    // runs after a run that ended by itself (its last step answered false),
    // once the print run is closed, with why the pages the run kept did not
    // reach the output (empty when they did). `flush` runs after the steps
    // of every tick, before the event loop sees the window again (and before
    // `finished`): the run's flush point, where cheques held by the steps
    // are finished; it may stop the run.
    TimedPrintRun(QTimer* timer, std::function<bool()> step, std::function<void(const QString&)> finished = {},
                  std::function<void()> flush = {});
    ~TimedPrintRun();
    TimedPrintRun(const TimedPrintRun&) = delete;
    TimedPrintRun& operator=(const TimedPrintRun&) = delete;

    // Starts the run on the printer; a run going on starts again.
    void start(ChequePrinter& printer);
    // Ends the run without `finished` (the window closes, the user stops it).
    void stop();
    bool running() const { return running_; }
    // No step starts while a hold lasts (holds nest); the ticks go on after
    // the last release.
    void hold();
    void release();
    // A hold for as long as it lives: a window shows each message and
    // question inside one, so no step starts while it is on the screen.
    class Held {
    public:
        explicit Held(TimedPrintRun& run) : run_(run) { run_.hold(); }
        ~Held() { run_.release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        TimedPrintRun& run_;
    };
    // Puts out what the run kept so far (ChequePrintRun::finish); true when
    // nothing was waiting or no run is open.
    bool finishOutput(QString* error);

private:
    void tick();

    QTimer* timer_;
    QMetaObject::Connection ticks_;
    std::function<bool()> step_;
    std::function<void(const QString&)> finished_;
    std::function<void()> flush_;
    std::unique_ptr<ChequePrintRun> run_;
    bool running_ = false;
    bool inStep_ = false;
    int holds_ = 0;
};

} // namespace pv
