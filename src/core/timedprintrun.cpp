#include "core/timedprintrun.h"

namespace pv {

TimedPrintRun::TimedPrintRun(QTimer* timer, std::function<bool()> step, std::function<void()> finished)
    : timer_(timer), step_(std::move(step)), finished_(std::move(finished))
{
    ticks_ = QObject::connect(timer_, &QTimer::timeout, timer_, [this] { tick(); });
}

TimedPrintRun::~TimedPrintRun()
{
    QObject::disconnect(ticks_);
}

void TimedPrintRun::start(ChequePrinter& printer)
{
    // The new run is opened before the old one goes, so the preview of a
    // restarted run stays where it is.
    auto run = std::make_unique<ChequePrintRun>(printer);
    run_ = std::move(run);
    running_ = true;
    if (!inStep_)
        timer_->start();
}

void TimedPrintRun::stop()
{
    timer_->stop();
    running_ = false;
    run_.reset();
}

void TimedPrintRun::tick()
{
    if (inStep_ || !running_)
        return;
    timer_->stop();
    inStep_ = true;
    const bool more = step_();
    inStep_ = false;
    if (!running_)
        return;   // stopped during the step
    if (more) {
        timer_->start();
        return;
    }
    stop();
    if (finished_)
        finished_();
}

} // namespace pv
