#include "core/timedprintrun.h"

#include <QElapsedTimer>

namespace pv {

namespace {
constexpr qint64 frameMs = 16;
} // namespace

TimedPrintRun::TimedPrintRun(QTimer* timer, std::function<bool()> step, std::function<void(const QString&)> finished,
                             std::function<void()> flush)
    : timer_(timer), step_(std::move(step)), finished_(std::move(finished)), flush_(std::move(flush))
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
    if (!inStep_ && holds_ == 0)
        timer_->start();
}

void TimedPrintRun::hold()
{
    ++holds_;
    timer_->stop();
}

void TimedPrintRun::release()
{
    if (holds_ > 0 && --holds_ == 0 && running_ && !inStep_)
        timer_->start();
}

bool TimedPrintRun::finishOutput(QString* error)
{
    return !run_ || run_->finish(error);
}

void TimedPrintRun::stop()
{
    timer_->stop();
    running_ = false;
    run_.reset();
}

void TimedPrintRun::tick()
{
    if (inStep_ || !running_ || holds_ > 0)
        return;
    timer_->stop();
    inStep_ = true;
    // At a tick of 0 the rows follow one another as fast as they print, and
    // a screen shows no more than a frame of them: the steps of up to a
    // frame's time run in one tick, then the event loop paints the last of
    // them and sees a click on Stop. A slower tick keeps one step a tick.
    QElapsedTimer frame;
    frame.start();
    bool more = false;
    do
        more = step_();
    while (more && running_ && timer_->interval() == 0 && frame.elapsed() < frameMs);
    if (running_ && flush_)
        flush_();
    inStep_ = false;
    if (!running_)
        return;   // stopped during the step
    if (more) {
        if (holds_ == 0)
            timer_->start();
        return;
    }
    // What the run kept goes out before it is closed, so the window that
    // ran it can say what did not.
    QString outputError;
    if (run_)
        run_->finish(&outputError);
    stop();
    if (finished_)
        finished_(outputError);
}

} // namespace pv
