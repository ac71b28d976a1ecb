/*
 * Builds the splash window and drives the start-up that follows a login. Showing or activating the
 * window runs startUp once; it fixes the date formats, registers the local data source, starts the
 * two-second Timer1 and runs the five probes in order. Timer2 widens the green strip on each tick.
 * Timer1's tick hands over to the main windows only after the probes are done; a tick that comes
 * earlier is noted in tickWaiting_, and startUp replays it once the last probe returns. A QPointer
 * lets startUp stop if the window is destroyed while events are processed or a probe runs.
 */
#include "shell/frmsplash.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "core/config.h"
#include "core/session.h"
#include "data/connection.h"
#include "data/probes.h"
#include "platform/fonts.h"
#include "platform/settings.h"
#include "shell/startup.h"

namespace pv {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, double left, double top, double width, double height)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(twipsRect(left, top, width, height));
    return l;
}

void fill(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

frmSplash::frmSplash() : Window(QStringLiteral("frmSplash"))
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(twipsToPx(7140), twipsToPx(3315));
    fill(this, Qt::white);

    Image1 = makeLabel(this, QStringLiteral("Image1"), 2640, 240, 3810, 1515);
    Image1->setPixmap(QPixmap(QDir(programFolder()).filePath(QStringLiteral("Pictures/logo.png"))));
    Image1->setScaledContents(true);

    Label1 = makeLabel(this, QStringLiteral("Label1"), 4800, 1440, 0, 0);
    Label1->setFont(fonts::makeFont(QStringLiteral("Tahoma"), 8.25));
    Label1->setText(QStringLiteral("Version 3.0"));
    Label1->adjustSize();

    Label5 = makeLabel(this, QStringLiteral("Label5"), 3720, 1440, 2535, 255);
    Label5->setFont(fonts::makeFont(QStringLiteral("Century Gothic"), 6.75));
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label5->setText(QStringLiteral("Version 13 (Updated Aug 2021)"));
    // Both version lines are designed at one height, where the longer one
    // would run through the shorter: it stands on the next line instead.
    Label5->move(Label5->x(), Label1->geometry().bottom() + 1);

    // The strip starts at progressTwips_ (615 twips) wide; each Timer2 tick adds 40, so after ten
    // ticks it is 1015 twips.
    Label6 = makeLabel(this, QStringLiteral("Label6"), 0, 2400, progressTwips_, 135);
    fill(Label6, QColor(0, 192, 0));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The bottom band is 810 twips high across the whole width, placed from the fixed size set
    // above.
    Picture1->setGeometry(0, height() - twipsToPx(810), width(), twipsToPx(810));
    fill(Picture1, QColor(0, 128, 0));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    // Timer2 starts here rather than in startUp, so the strip grows from the first pass of the
    // event loop.
    Timer2->start();

    move(screen()->availableGeometry().center() - rect().center());
}

void frmSplash::showEvent(QShowEvent* e)
{
    Window::showEvent(e);
    // A splash window is not always activated by the desktop: start anyway.
    QTimer::singleShot(0, this, [this] {
        if (!started_)
            startUp();
    });
}

void frmSplash::Form_Activate()
{
    if (!started_)
        startUp();
}

void frmSplash::startUp()
{
    // Set before processEvents so that an activation delivered during it does not start the
    // sequence a second time.
    started_ = true;
    // processEvents or a probe can destroy this window; the pointer then turns null and the code
    // returns without touching members.
    QPointer<frmSplash> self(this);
    SessionState& s = session();
    s.stdDateFormat = QStringLiteral("dd-MM-yyyy");
    QCoreApplication::processEvents();
    if (!self)
        return;
    s.chqDateFormat = settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"),
                                           QStringLiteral("dFormat"), QStringLiteral("dd-MM-yyyy"));
    registerLocalDsn();
    // Started before the probes, so the two seconds run while they work rather than after them.
    Timer1->start();
    for (void (frmSplash::*probe)() : {&frmSplash::Check1, &frmSplash::Check2, &frmSplash::Check4,
                                       &frmSplash::Check5, &frmSplash::Check6}) {
        (this->*probe)();
        if (!self)
            return;
    }
    finished_ = true;
    // Timer1 already fired while a probe ran: hand over now instead of waiting for another
    // two-second tick.
    if (tickWaiting_)
        Timer1_Timer();
}

void frmSplash::Check1() { probes::checkSec(); }
void frmSplash::Check2() { probes::checkSymbols(); }
void frmSplash::Check4() { probes::checkVoucherDetails(); }
void frmSplash::Check5() { probes::checkArabicNames(); }
void frmSplash::Check6() { probes::checkWords(); }

void frmSplash::Timer1_Timer()
{
    // The main windows never appear while a probe or its message is pending.
    if (!finished_) {
        tickWaiting_ = true;
        return;
    }
    Timer1->stop();
    Timer2->stop();
    // Queued with qApp as context, so the hand-over still runs if this window is deleted before
    // the queued call.
    QTimer::singleShot(0, qApp, [] { startup::handOver(); });
}

void frmSplash::Timer2_Timer()
{
    progressTwips_ += 40;
    Label6->resize(twipsToPx(progressTwips_), Label6->height());
}

} // namespace pv
