// The cheque window's shell: creation, loading, activation, resizing, keys,
// hiding to the notification area and restoring, and the exit.
#include "chequewindow/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

#include "chequewindow/accountsettings.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/previewlink.h"
#include "chequewindow/settingkeys.h"
#include "chequewindow/twipsgeometry.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/rights.h"
#include "core/selectedaccount.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "shell/frmMdi.h"
#include "shell/startup.h"

using pv::cheque::setTwips;

namespace {

QWidget* newFrame()
{
    // Borderless, and kept out of the task bar where the notification-area
    // icon is the way back to a hidden cheque window. A desktop without a
    // notification area keeps the window in the task bar instead.
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        flags |= Qt::Tool;
    auto* f = new QWidget(nullptr, flags);
    f->setObjectName(QStringLiteral("frmMainFrame"));
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    f->setAutoFillBackground(true);
    return f;
}

frmMain::PopupDriver& popupDriver()
{
    static frmMain::PopupDriver d;
    return d;
}

} // namespace

namespace pv::cheque {

void ChangeLabel::setText(const QString& text)
{
    const bool changedText = text != QLabel::text();
    QLabel::setText(text);
    if (changedText)
        emit changed(text);
}

} // namespace pv::cheque

frmMain::frmMain() : Window(QStringLiteral("frmMain"), newFrame())
{
    frame_ = parentWidget();
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    setTwips(this, 0, 0, 10305, 4530);

    buildControls();
    buildMenu();
    connectHandlers();
    Form_Initialize();
    pv::cheque::linkPrintPreview();

    // Sees every event first: the key preview, and the frame and strip
    // changing size or showing.
    qApp->installEventFilter(this);
    layoutFrame();
    // The shell's dialogs that act on the current account read it here.
    pv::setSelectedAccountReader([this] { return MBankauto; });
}

frmMain::~frmMain()
{
    // Nothing may route events to this window once its own part is gone:
    // its controls still send some (focus, hiding) while they are destroyed.
    qApp->removeEventFilter(this);
    delete designerEvents_;
    designerEvents_ = nullptr;
    delete findChild<QObject*>(QStringLiteral("entryEvents"), Qt::FindDirectChildrenOnly);
    pv::setSelectedAccountReader({});
    if (!frame_)
        return;
    QWidget* frame = frame_;
    frame_ = nullptr;
    // The header strip outlives the cheque window's frame.
    for (pv::Window* w : frame->findChildren<pv::Window*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != this)
            w->setParent(nullptr);
    setParent(nullptr);
    delete frame;
}

// ---------------------------------------------------------------- window

void frmMain::Show(QWidget* owner)
{
    if (owner && frame_->parentWidget() != owner) {
        // An owned window stays above its owner (the launcher bar, maximised
        // behind it); the desktop keeps only dialog and tool windows so.
        Qt::WindowFlags flags = frame_->windowFlags();
        if ((flags & Qt::WindowType_Mask) == Qt::Window)
            flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
        frame_->setParent(owner, flags);
    }
    showModeless();
    // The frame is the desktop window: it, not the cheque inside it, comes
    // to the front.
    frame_->raise();
    frame_->activateWindow();
}

void frmMain::setVisible(bool visible)
{
    pv::Window::setVisible(visible);
    if (frame_)
        frame_->setVisible(visible);
}

void frmMain::centreOnScreen()
{
    const QScreen* screen = frame_ && frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    Move(pv::pxToTwips(area.width()) / 2.0 - Width() / 2.0, pv::pxToTwips(area.height()) / 2.0 - Height() / 2.0);
}

int frmMain::Left() const
{
    return pv::pxToTwips(mapToGlobal(QPoint(0, 0)).x());
}

int frmMain::Top() const
{
    return pv::pxToTwips(mapToGlobal(QPoint(0, 0)).y());
}

int frmMain::Width() const
{
    return int(pv::cheque::widthTwips(this) + 0.5);
}

int frmMain::Height() const
{
    return int(pv::cheque::heightTwips(this) + 0.5);
}

void frmMain::Move(double left, double top)
{
    if (!frame_)
        return;
    frame_->move(pv::twipsToPx(left), pv::twipsToPx(top) - y());
}

void frmMain::layoutFrame()
{
    if (!frame_ || framing_)
        return;
    // The frame is the bounding box of the cheque and of the windows that
    // stand in it (the header strip above it, the designer's rulers above
    // and left of it); the cheque keeps its place on the screen. Windows it
    // merely owns (the print preview, dialogs) stand on their own.
    auto windows = frame_->findChildren<pv::Window*>(QString(), Qt::FindDirectChildrenOnly);
    windows.removeIf([](const pv::Window* w) { return w->isWindow(); });
    QRect box = geometry();
    for (pv::Window* w : windows)
        if (w != this && !w->isHidden())
            box |= w->geometry();
    const QPoint shift = -box.topLeft();
    const QPoint chequeOnScreen = frame_->pos() + pos();
    framing_ = true;
    for (pv::Window* w : windows)
        w->move(w->pos() + shift);
    frame_->resize(box.size());
    frame_->move(chequeOnScreen - pos());
    framing_ = false;
}

void frmMain::PopupMenu(QMenu* menu)
{
    if (popupDriver())
        popupDriver()(menu);
    else
        menu->exec(QCursor::pos());
}

void frmMain::setPopupDriver(PopupDriver driver)
{
    popupDriver() = std::move(driver);
}

bool frmMain::designerCaptionShown() const
{
    return designing;
}

void frmMain::resizeEvent(QResizeEvent* e)
{
    pv::Window::resizeEvent(e);
    Form_Resize();
}

void frmMain::paintEvent(QPaintEvent* e)
{
    pv::Window::paintEvent(e);
    if (background_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        // The key preview: the window sees every key typed into its
        // controls first, and the key goes on to the control.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w == QApplication::focusWidget() && (w == this || isAncestorOf(w))) {
            auto* k = static_cast<QKeyEvent*>(e);
            Form_KeyDown(k->key(), k->modifiers());
        }
        break;
    }
    case QEvent::Resize:
        // The frame resized from outside (the sizing frame while
        // designing): the cheque takes the room right of and below the
        // windows that stand above and left of it.
        if (watched == frame_ && !framing_) {
            if (frame_->width() != x() + width() || frame_->height() != y() + height())
                resize(std::max(0, frame_->width() - x()), std::max(0, frame_->height() - y()));
        }
        break;
    case QEvent::Show:
        // Centred on the screen when first shown, whoever shows it.
        if (watched == frame_ && !centred_) {
            centred_ = true;
            centreOnScreen();
        }
        [[fallthrough]];
    case QEvent::Hide:
    case QEvent::Move:
        if (frame_ && watched != this && watched->parent() == frame_ && watched->isWidgetType()
            && !static_cast<QWidget*>(watched)->isWindow())
            layoutFrame();
        break;
    default:
        break;
    }
    return pv::Window::eventFilter(watched, e);
}

// ---------------------------------------------------------------- shell

void frmMain::Form_Initialize()
{
    chSec->setChecked(false);
    dt->setDate(QDate::currentDate());
}

void frmMain::Form_Load()
{
    pv::SessionState& s = pv::session();
    s.designMode = false;
    pv::applyTheme(*this, Picture1, s.curTheme);
    pv::applyLanguage(s.uiLanguageIndex, *this);
    newbank->setText(cap->text());

    addUser->setEnabled(!pv::rights::greyedAtLoad(pv::rights::Command::AddUser, s.curUserType));
    upData->setEnabled(!pv::rights::greyedAtLoad(pv::rights::Command::UpgradeData, s.curUserType));
    newbank->setEnabled(true);
    mnuSettings->setEnabled(true);
    chkAutoformat->setEnabled(true);

    Image1->hide();
    Image2->hide();
    pv::openMainConnection();
    Text1->clear();
    Text2->clear();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        Tray->show();

    // A database that cannot be read is said once, by the payee list; the
    // bank menu then stays empty without a second word.
    const bool payeesRead = adcmb();
    initHandles();
    admenu(payeesRead);
    // The captions stand beside their fields even when no account is
    // selected; selecting one places them again by its design.
    setpos();
    getBank();
}

void frmMain::Form_Activate()
{
    // Other desktops may have written cheques while the window was away.
    runningTotal_.forget();
    pv::SessionState& s = pv::session();
    if (s.amtLanguage == QLatin1String("Arabic")) {
        QFont f = Combo1->font();
        f.setFamily(pv::fonts::mapFamily(QStringLiteral("Arabic Transparent")));
        Combo1->setFont(f);
    }
    s.wordsCaps = pv::cheque::settingNumber(pv::cheque::keys::caps().read()) != 0;
    frmFoil& strip = pv::form<frmFoil>();
    QPalette sp = strip.palette();
    sp.setColor(QPalette::Window, palette().color(QPalette::Window));
    strip.setPalette(sp);
    s.showBalance = pv::cheque::keys::balance().read();
    const bool showRef = pv::cheque::settingNumber(pv::cheque::keys::ref().read()) == 1;
    Text3->setVisible(showRef);
    Label1->setVisible(showRef);
    dt->setDisplayFormat(s.chqDateFormat);
    if (Label6->text().isEmpty())
        return;
    if (const auto row = pv::cheque::readAccountSettings(pv::db::mainCon(), pv::getAccAutokey(Label6->text())))
        s.chqDec = row->ar.value_or(QString()).isEmpty() ? QStringLiteral("100") : *row->ar;
    pv::setComboRows(Combo1, 5);
    const QColor barColour = Label17->palette().color(QPalette::Window);
    QPalette cp = chSec->palette();
    cp.setColor(QPalette::Window, barColour);
    cp.setColor(QPalette::WindowText, Qt::white);
    chSec->setPalette(cp);
    chSec->setAutoFillBackground(true);
    chSec->update();
    paintChequeImage();
}

void frmMain::Form_Resize()
{
    pv::session().showChequeImage = pv::cheque::showChequeImageSetting();
    if (designerCaptionShown())
        followRulers();
    const double w = pv::cheque::widthTwips(this);
    const double h = pv::cheque::heightTwips(this);
    setTwips(Label17, std::nullopt, h - 900, w);
    Line1->setGeometry(0, 0, width(), Line1->height());
    for (QWidget* c : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2),
                       static_cast<QWidget*>(Command3), static_cast<QWidget*>(Command5),
                       static_cast<QWidget*>(txtCno)})
        setTwips(c, std::nullopt, h - 550);
    setTwips(lblCap, std::nullopt, 370);
    layoutFrame();
    if (!designing)
        showFoil();
    cmbRefresh();
    paintChequeImage();
}

void frmMain::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers held =
        shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier)
        return;
    switch (keyCode) {
    case Qt::Key_A: apay_Click(); break;
    case Qt::Key_N: noneg_Click(); break;
    case Qt::Key_M: PopupMenu(bank); break;
    case Qt::Key_F: findV_Click(); break;
    default: break;
    }
}

void frmMain::Form_Unload(bool& cancel)
{
    (void)cancel;
    makeEdit();
    for (pv::db::Connection* c : {&pv::db::imgCon(), &pv::db::mainCon()})
        if (c->isOpen())
            c->close();
}

void frmMain::ext_Click()
{
    if (!pv::dlg::ask(lblExit->text(), {}, pv::dlg::Icon::None, this))
        return;
    for (pv::db::Connection* c : {&pv::db::imgCon(), &pv::db::mainCon()})
        if (c->isOpen())
            c->close();
    // The program ends here, without any further unload handler.
    pv::startup::endProgram();
}

void frmMain::hideTool_Click()
{
    const QString shown = QStringLiteral("Hide Toolbar");
    if (hideTool->text() != shown) {
        pv::form<frmMdi>().Show();
        hideTool->setText(shown);
        return;
    }
    // The launcher asks its exit question as it closes; on No it stays,
    // and the entry reads "Show Toolbar" all the same. On Yes it is
    // destroyed after this command has returned, with the windows it owns
    // (this one among them).
    hideTool->setText(QStringLiteral("Show Toolbar"));
    if (pv::Forms::isLoaded<frmMdi>())
        pv::form<frmMdi>().close();
}

void frmMain::min_Click()
{
    // Without an icon in the notification area a hidden window could not
    // be brought back: it is minimised to the task bar instead.
    if (!Tray->isVisible()) {
        frame_->showMinimized();
        return;
    }
    if (pv::Forms::isLoaded<frmFoil>())
        pv::form<frmFoil>().hide();
    hide();
}

void frmMain::max_Click()
{
    frame_->showNormal();
    setVisible(true);
    showFoil();
}

void frmMain::Tray_Restore()
{
    max_Click();
}

void frmMain::Tray_MouseDown(int button)
{
    if (button != 2)
        return;
    ext->setEnabled(false);
    PopupMenu(bank);
}

void frmMain::Command4_Click()
{
    if (designing)
        return;
    frame_->showMinimized();
    if (!Tray->isVisible())
        return;
    hide();
    if (pv::Forms::isLoaded<frmFoil>())
        pv::form<frmFoil>().hide();
}

void frmMain::cmbRefresh()
{
    Command1->update();
    Command2->update();
    Command3->update();
    txtCno->update();
}

void frmMain::disbCap(bool hide)
{
    for (QLabel* l : {Label2, Label3, Label5, Label4})
        l->setVisible(!hide);
}

void frmMain::Label8_Change()
{
    pv::form<frmFoil>().lblTot->setText(Label8->text());
}

void frmMain::SetComboBoxHeight(QComboBox* combo, int heightPx)
{
    combo->setGeometry(combo->x(), combo->y(), combo->width(), heightPx);
}
