/*
 * Builds and runs the launcher frame. A table of ten tile designs drives buildControls, which
 * makes for each tile a clickable picture label, two hidden picture holders and a caption, and
 * connectHandlers routes their mouse events through eventFilter. Hovering swaps a tile's picture
 * for its highlighted holder's, and moving over the background swaps all of them back. A
 * left-button release inside a tile goes through clickTile to the matching ImageN_Click, and most
 * of those run a cheque window command. Form_Activate picks the design layout or the horizontal
 * strip on each activation, and horizontal_ records which one is applied so that Show and
 * designLayout know whether to maximize. Form_Unload asks before it closes the database
 * connections and ends the program.
 */
#include "shell/frmMdi.h"

#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWebEngineView>

#include "core/chequewindowcommands.h"
#include "core/config.h"
#include "core/interfacewindows.h"
#include "core/lang.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/settings.h"
#include "shell/startup.h"

using namespace pv::launcher;

namespace {

// One row per tile holds the object names of the tile and of its highlighted and normal picture
// holders, the design tooltip, the tile's index in Label1, the caption text, and the stem of its
// two picture files.
struct TileDesign {
    const char* image;
    const char* highlighted;
    const char* normal;
    const char* tooltip;
    int captionIndex;
    const char* caption;
    const char* picture;   // Pictures/Launcher/<picture>_normal.png and _highlight.png
};

// In design order (the order of pv::launcher::Tile).
constexpr TileDesign tileDesign[tileCount] = {
    {"Image1", "Image11", "Image111", "Select Cheque", 0, "Select Bank", "bank"},
    {"Image0", "Image00", "Image000", "Batch Printing", 5, "Batch Print", "batch"},
    {"Image2", "Image22", "Image222", "Settings", 2, "Settings", "settings"},
    {"Image9", "Image99", "Image999", "Design Cheque", 3, "Design Chq", "design"},
    {"Image6", "Image66", "Image666", "Account List", 4, "Add Bank", "accounts"},
    {"Image3", "Image33", "Image333", "Party Name", 1, "Add Payee", "payee"},
    {"Image8", "Image88", "Image888", "Date Settings", 6, "Date Format", "date"},
    {"Image4", "Image44", "Image444", "Reports", 7, "Reports", "reports"},
    {"Image7", "Image77", "Image777", "Manage User", 8, "Users", "users"},
    {"Image5", "Image55", "Image555", "Exit", 9, "Exit", "exit"},
};

// Used as the window title and as the first key of every settings lookup in this file, with
// settingsSection as the section.
const QString quelvar = QStringLiteral("Quelvar");
const QString settingsSection = QStringLiteral("Settings");

// Resolves a launcher picture under the program folder. For example, "bank_normal.png" gives the
// program folder's Pictures/Launcher/bank_normal.png.
QString picturePath(const QString& file)
{
    return QDir(pv::programFolder()).filePath(QStringLiteral("Pictures/Launcher/") + file);
}

// Every label made here starts in MS Sans Serif 8.25. Form_Load later swaps the family by language
// but keeps this point size.
QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));
    return l;
}

// A hidden label that only stores a pixmap, which tiles copy as their normal or highlighted
// picture. A missing file gives a null pixmap rather than an error.
QLabel* pictureHolder(QWidget* parent, const char* name, const QString& file)
{
    QLabel* l = makeLabel(parent, name);
    l->setPixmap(QPixmap(picturePath(file)));
    l->hide();
    return l;
}

// Design coordinates throughout this file are in twips, so every placement goes through this
// conversion.
void setRect(QWidget* w, const QRectF& twips)
{
    w->setGeometry(pv::twipsRect(twips.left(), twips.top(), twips.width(), twips.height()));
}

double twipsOf(int px)
{
    return pv::pxToTwips(px);
}

// Settings\google read as a number: 1 shows the web panel, another number
// hides it, a text that is not a number shows it.
bool webPanelWanted()
{
    // With the default "1" the panel shows. "0" or "2" hide it, "1.0" parses as 1 and shows it,
    // and "yes" is not a number and shows it. Trimming makes " 0 " count as the number 0.
    const QString value = pv::settings::getSetting(quelvar, settingsSection, QStringLiteral("google"),
                                                   QStringLiteral("1"));
    bool isNumber = false;
    const double n = value.trimmed().toDouble(&isNumber);
    return !isNumber || n == 1;
}

} // namespace

// The window starts at the design size. connectHandlers must follow buildControls because it
// installs filters on the controls that buildControls makes.
frmMdi::frmMdi() : Window(QStringLiteral("frmMdi"))
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(quelvar);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    // Tracking makes mouseMoveEvent fire without a pressed button, which is what turns highlighted
    // tiles back to normal over the background.
    setMouseTracking(true);
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));
    resize(pv::twipsToPx(designWidth), pv::twipsToPx(designHeight));
    buildControls();
    connectHandlers();
}

frmMdi::~frmMdi() = default;

void frmMdi::buildControls()
{
    // Label1 is sized first because captions are stored by captionIndex, not by loop order: the
    // second tile (Image0) fills Label1[5]. The table uses each index from 0 to 9 once, so every
    // slot gets filled.
    Label1.resize(tileCount);
    for (int i = 0; i < tileCount; ++i) {
        const TileDesign& d = tileDesign[i];
        TileControls& t = tiles_[i];
        t.highlighted = pictureHolder(this, d.highlighted, QLatin1String(d.picture) + QStringLiteral("_highlight.png"));
        t.normal = pictureHolder(this, d.normal, QLatin1String(d.picture) + QStringLiteral("_normal.png"));
        t.image = makeLabel(this, d.image);
        t.image->setScaledContents(true);
        // A tile starts with its normal picture, and scaled contents stretch it to whatever
        // rectangle the layout gives.
        t.image->setPixmap(t.normal->pixmap());
        t.image->setToolTip(QString::fromLatin1(d.tooltip));
        t.image->setMouseTracking(true);
        t.image->setCursor(Qt::PointingHandCursor);
        t.captionIndex = d.captionIndex;

        QLabel* c = makeLabel(this, "Label1");
        // The control index is how eventFilter and Label1_MouseMove tell which caption the pointer
        // is over.
        pv::setControlIndex(c, d.captionIndex);
        c->setText(QString::fromLatin1(d.caption));
        c->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        c->setMouseTracking(true);
        Label1[d.captionIndex] = c;
    }
    // The named pointers are aliases, so Image1 and tiles_[Image1].image are the same control.
    Image1 = tiles_[pv::launcher::Image1].image;
    Image0 = tiles_[pv::launcher::Image0].image;
    Image2 = tiles_[pv::launcher::Image2].image;
    Image9 = tiles_[pv::launcher::Image9].image;
    Image6 = tiles_[pv::launcher::Image6].image;
    Image3 = tiles_[pv::launcher::Image3].image;
    Image8 = tiles_[pv::launcher::Image8].image;
    Image4 = tiles_[pv::launcher::Image4].image;
    Image7 = tiles_[pv::launcher::Image7].image;
    Image5 = tiles_[pv::launcher::Image5].image;

    Label2 = makeLabel(this, "Label2");
    Label2->setText(QStringLiteral("   cheque printing solution"));
    Label2->setAutoFillBackground(true);
    QPalette black = Label2->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(black);
    setRect(Label2, {240, 480, 2295, 255});

    Image10 = makeLabel(this, "Image10");
    Image10->setScaledContents(true);
    Image10->setPixmap(QPixmap(picturePath(QStringLiteral("title.png"))));
    setRect(Image10, {480, 0, 1875, 435});

    Label3 = makeLabel(this, "Label3");
    setRect(Label3, {0, 0, 2295, 255});
    Label3->hide();

    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAutoFillBackground(true);
    QPalette white = Picture2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Picture2->setPalette(white);
    Image12 = makeLabel(Picture2, "Image12");
    Image12->setScaledContents(true);
    Image12->setPixmap(QPixmap(picturePath(QStringLiteral("panel.png"))));

    ads = new QWebEngineView(this);
    ads->setObjectName(QStringLiteral("ads"));
    // This rectangle is provisional: Form_Load replaces it with webPanelPlace for the window's
    // height. The panel stays hidden until Form_Activate reads the setting.
    setRect(ads, {-360, webPanelDesignTop, 3135, 2655});
    ads->hide();

    lblExit = makeLabel(this, "lblExit");
    lblExit->hide();

    // Tiles and captions get their design places right away, so the form is laid out before any
    // activation.
    designLayout();
}

void frmMdi::connectHandlers()
{
    // Filters go on tiles (hover and clicks), on captions (hover), and on the right panel, whose
    // resizes re-place its picture.
    for (const TileControls& t : tiles_)
        t.image->installEventFilter(this);
    for (QLabel* c : Label1)
        c->installEventFilter(this);
    Picture2->installEventFilter(this);
    // Only a failed load hides the panel. After a successful load, visibility is left to
    // Form_Activate.
    connect(ads, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (!ok)
            ads_NavigateError();
    });
}

// Gives the layout functions the screen size in twips. If no screen is attached yet, it falls back
// to the design size.
QSize frmMdi::screenTwips() const
{
    const QScreen* s = screen();
    const QSize px = s ? s->geometry().size() : QSize(pv::twipsToPx(designWidth), pv::twipsToPx(designHeight));
    return {pv::pxToTwips(px.width()), pv::pxToTwips(px.height())};
}

void frmMdi::Show()
{
    // The strip keeps the geometry reOrder gave it, while the design layout fills the screen.
    if (horizontal_)
        show();
    else
        showMaximized();
    raise();
    activateWindow();
}

// ---- Loading, activation, closing

void frmMdi::Form_Load()
{
    pv::openMainConnection();
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);

    // The panel's page is made here, before the launcher's native window
    // exists: the page brings a GPU-drawn child, and a launcher window made
    // without one would be made again when the panel first shows.
    const QString address = ReadfileGoogle();
    // An address from search.dat is loaded even when Settings\google hides the panel. With no
    // address, a blank page is set only when the panel is wanted; otherwise no page is set at all.
    if (!address.isEmpty())
        ads->setUrl(QUrl::fromUserInput(address));
    else if (webPanelWanted())
        ads->setUrl(QUrl(QStringLiteral("about:blank")));
    ads->setFocus();

    // The panel is placed from the window's current height before loadPlacement moves and resizes
    // the window, so it uses the height the window had before placement.
    setRect(ads, webPanelPlace(twipsOf(height())));
    const QSize screen = screenTwips();
    setRect(this, loadPlacement(screen.width(), screen.height(), twipsOf(width())));

    const QString language = pv::session().uiLanguage;
    // Arabic, Russian, French and German keep MS Sans Serif, and every other language gets Century
    // Gothic. The loop reaches every label under the window, including the hidden picture holders
    // and the panel's picture, and each keeps its own point size.
    const bool sansSerif = language == QLatin1String("Arabic") || language == QLatin1String("Russian")
                           || language == QLatin1String("French") || language == QLatin1String("German");
    const QString family = sansSerif ? QStringLiteral("MS Sans Serif") : QStringLiteral("Century Gothic");
    for (QLabel* l : findChildren<QLabel*>())
        l->setFont(pv::fonts::makeFont(family, l->font().pointSizeF(), false));
}

void frmMdi::Form_Activate()
{
    // The setting is read on every activation, so a change to Settings\bar applies the next time
    // the launcher is activated. Anything but "Vertical" (compared case-sensitively) applies the
    // strip; "Vertical" restores the design places only if the strip is currently applied.
    const QString bar = pv::settings::getSetting(quelvar, settingsSection, QStringLiteral("bar"),
                                                 QStringLiteral("Vertical"));
    if (bar != QLatin1String("Vertical"))
        reOrder();
    else if (horizontal_)
        designLayout();
    // Visibility is recomputed on each activation, so a panel hidden by ads_NavigateError shows
    // again on the next activation if the setting asks for it.
    ads->setVisible(webPanelWanted());
}

void frmMdi::Form_Unload(bool& cancel)
{
    // Answering No sets cancel and leaves the window and the connections as they are.
    if (!pv::dlg::ask(lblExit->text(), {}, pv::dlg::Icon::None, this)) {
        cancel = true;
        return;
    }
    // The pictures connection is closed before the main one. Each is closed only if it is open.
    if (pv::db::imgCon().isOpen())
        pv::db::imgCon().close();
    if (pv::db::mainCon().isOpen())
        pv::db::mainCon().close();
    // Closed rather than destroyed here: the command that closes the
    // launcher may be running in the cheque window.
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::Close);
    pv::startup::endProgram();
}

QString frmMdi::ReadfileGoogle()
{
    // Blanks around an address mean nothing, quoted or not.
    QString error;
    // A missing or unreadable file gives nullopt and so an empty string. The error text is
    // collected but not shown.
    return pv::lastItemOfFile(QDir(pv::programFolder()).filePath(QStringLiteral("search.dat")), &error)
        .value_or(QString())
        .trimmed();
}

// ---- Layouts

void frmMdi::designLayout()
{
    // Each tile and caption goes back to its design rectangle and every caption is shown again,
    // undoing reOrder. The title pieces only get their design x back, because reOrder moves them
    // only sideways.
    for (int i = 0; i < tileCount; ++i) {
        const auto t = static_cast<Tile>(i);
        setRect(tiles_[i].image, designTile(t));
        setRect(caption(t), designCaption(t));
        caption(t)->show();
    }
    Image10->move(pv::twipsToPx(480), Image10->y());
    Label2->move(pv::twipsToPx(240), Label2->y());
    Label3->move(0, Label3->y());
    Picture2->show();
    // Leaving the strip clears the flag, but only a visible window is re-maximized here. A hidden
    // one is maximized later by Show.
    if (horizontal_) {
        horizontal_ = false;
        if (isVisible())
            showMaximized();
    }
}

void frmMdi::reOrder()
{
    // The flag is set first so that Show and a later designLayout know the strip is applied.
    horizontal_ = true;
    const QSize screen = screenTwips();
    const Horizontal h = horizontalLayout(screen.width(), screen.height());
    // The maximized state is cleared before the move and resize, so the strip's own geometry
    // applies instead of the full screen.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    move(pv::twipsToPx(h.launcher.left()), pv::twipsToPx(h.launcher.top()));
    resize(pv::twipsToPx(h.launcher.width()), pv::twipsToPx(h.launcher.height()));
    for (int i = 0; i < tileCount; ++i)
        setRect(tiles_[i].image, h.tiles[i]);
    placeTitle(h.launcher.width());
    // Captions and the right panel are hidden because the strip has no room for them; designLayout
    // shows them again.
    for (QLabel* c : Label1)
        c->hide();
    Picture2->hide();
}

// Moves the title picture, the tag line and the hidden Label3 sideways to the left edge that
// rightEndLeft computes from the launcher width and each one's own width. Their y stays the same.
void frmMdi::placeTitle(double launcherWidth)
{
    for (QLabel* l : {Image10, Label2, Label3})
        l->move(pv::twipsToPx(rightEndLeft(launcherWidth, twipsOf(l->width()))), l->y());
}

void frmMdi::Form_Resize()
{
    // If rightPanelWidth gives no width, the panel keeps its last geometry. Otherwise it spans the
    // full height against the right edge: in an 800-pixel window, a 200-pixel panel starts at x
    // 600.
    const auto panelWidth = rightPanelWidth(twipsOf(width()), twipsOf(Label3->width()));
    if (!panelWidth)
        return;
    const int w = pv::twipsToPx(*panelWidth);
    Picture2->setGeometry(width() - w, 0, w, height());
}

void frmMdi::Picture2_Resize()
{
    // Runs from eventFilter whenever the panel's size changes, so the picture follows every resize
    // that Form_Resize makes.
    Image12->setGeometry(panelPicturePlace(Picture2->size(), Image12->pixmap().size()));
}

void frmMdi::resizeEvent(QResizeEvent* e)
{
    // The base handler runs first, then Form_Resize re-places the right panel for the new width.
    Window::resizeEvent(e);
    Form_Resize();
}

// ---- Tiles

void frmMdi::Image0_Click()
{
    pv::openInterfaceWindow(this);
}

void frmMdi::Image1_Click()
{
    // In design mode this tile does nothing. Settings checks design mode the same way; the other
    // tiles do not.
    if (pv::session().designMode)
        return;
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::SelectBank);
}

void frmMdi::Image2_Click()
{
    if (pv::session().designMode)
        return;
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::Settings);
}

void frmMdi::Image9_Click()
{
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::NewDesign);
}

void frmMdi::Image6_Click()
{
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::BankAccounts);
}

void frmMdi::Image3_Click()
{
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::AddParty);
}

void frmMdi::Image8_Click()
{
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::DateFormat);
}

void frmMdi::Image4_Click()
{
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::Reports);
}

void frmMdi::Image7_Click()
{
    // "Add User" refuses every type but "Admin" with "Access denied  ".
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::AddUser);
}

void frmMdi::Image5_Click()
{
    pv::runChequeWindowCommand(pv::ChequeWindowCommand::Exit);
}

void frmMdi::clickTile(Tile t)
{
    // In design order.
    static constexpr void (frmMdi::*clicks[tileCount])() = {
        &frmMdi::Image1_Click, &frmMdi::Image0_Click, &frmMdi::Image2_Click, &frmMdi::Image9_Click, &frmMdi::Image6_Click,
        &frmMdi::Image3_Click, &frmMdi::Image8_Click, &frmMdi::Image4_Click, &frmMdi::Image7_Click,
        &frmMdi::Image5_Click,
    };
    // The table's order must match both the Tile enum and tileDesign, since one Tile value indexes
    // all three. For example, Tile 1 is Image0 and runs Image0_Click.
    if (clicks[t])
        (this->*clicks[t])();
}

// ---- Hover

void frmMdi::Tile_MouseMove(Tile t)
{
    // The tooltip becomes the caption's text, so once the language is applied it shows the
    // translated caption rather than the design tooltip.
    tiles_[t].image->setPixmap(tiles_[t].highlighted->pixmap());
    tiles_[t].image->setToolTip(caption(t)->text());
}

void frmMdi::Form_MouseMove()
{
    // Turns every tile back to its normal picture, whichever one was highlighted.
    for (const TileControls& t : tiles_)
        t.image->setPixmap(t.normal->pixmap());
}

void frmMdi::Label1_MouseMove(int index)
{
    // Moving over a caption also clears tile highlights. The bounds check skips any index outside
    // Label1.
    Form_MouseMove();
    if (index >= 0 && index < Label1.size())
        Label1[index]->setToolTip(Label1[index]->text());
}

void frmMdi::mouseMoveEvent(QMouseEvent* e)
{
    Window::mouseMoveEvent(e);
    Form_MouseMove();
}

bool frmMdi::eventFilter(QObject* watched, QEvent* e)
{
    // Right-panel resizes re-place its picture but are still passed on to the base filter.
    if (watched == Picture2) {
        if (e->type() == QEvent::Resize)
            Picture2_Resize();
        return Window::eventFilter(watched, e);
    }
    for (int i = 0; i < tileCount; ++i) {
        if (watched != tiles_[i].image)
            continue;
        if (e->type() == QEvent::MouseMove) {
            Tile_MouseMove(static_cast<Tile>(i));
            return true;   // not on to the launcher's background, which would undo it
        }
        // A pointer that leaves the tile straight for another window never
        // moves over the launcher's background: the tile turns back itself.
        if (e->type() == QEvent::Leave)
            tiles_[i].image->setPixmap(tiles_[i].normal->pixmap());
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(e);
            // A click counts only when the left button is released inside the tile, so pressing on
            // a tile and dragging off before releasing does nothing.
            if (m->button() == Qt::LeftButton && tiles_[i].image->rect().contains(m->position().toPoint()))
                clickTile(static_cast<Tile>(i));
        }
        return Window::eventFilter(watched, e);
    }
    // Only moves over a caption held in Label1 are handled here; other labels fall through to the
    // base filter.
    if (e->type() == QEvent::MouseMove)
        if (auto* c = qobject_cast<QLabel*>(watched); c && Label1.contains(c)) {
            Label1_MouseMove(pv::controlIndex(c));
            return true;
        }
    return Window::eventFilter(watched, e);
}

// ---- Web panel

void frmMdi::ads_NavigateError()
{
    ads->hide();
}
