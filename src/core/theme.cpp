/*
 * Sets a window's colours and fonts from a theme name. themeByName gives an accent and a
 * background, each either a fixed colour or a desktop palette role. applyTheme walks the window's
 * controls and picks what to recolour by object name and class, keeping button text readable
 * through a contrast test. For the System theme, a watcher parented to the window re-applies the
 * theme on every application palette change; any other theme deletes it. The preview window
 * frmPrevew gets a white body, and its Label6 bar takes the accent in place of the strip.
 */
#include "core/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "core/session.h"
#include "platform/fonts.h"
#include "platform/grid.h"
#include "platform/window.h"

namespace pv {

namespace {

// NoRole tells resolve() to return the fixed colour without consulting the palette.
ThemeColour rgb(int r, int g, int b)
{
    return {QColor(r, g, b), QPalette::NoRole};
}

// The luminance of a colour as contrast measures use it.
double luminance(const QColor& c)
{
    // Each sRGB channel (0 to 1) is linearised before weighting, with green weighted most.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 for identical colours to 21 for black on white: (1 + 0.05) / (0 +
    // 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text colour a control keeps on a face, unless it cannot be read
// there: then black or white, whichever stands out more.
QColor readableOn(const QColor& face, const QColor& text)
{
    // Below 3:1 the text colour is replaced. Example: the Classic theme's black accent with black
    // button text measures 1:1, so the text turns white, at 21:1.
    constexpr double least = 3.0;
    if (contrast(face, text) >= least)
        return text;
    // On a tie, black is chosen.
    return contrast(face, Qt::black) >= contrast(face, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

// A button's face (push, tool, check and option buttons alike) is its
// Button colour, its text readable on it; everything else fills with
// Window. Only the control's own roles change, so a frame's or a strip's
// colour does not spill onto the buttons inside it.
void setBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    // Buttons paint their face from the Button role, so setting Window alone would not show on
    // them.
    if (qobject_cast<QAbstractButton*>(w)) {
        p.setColor(QPalette::Button, c);
        p.setColor(QPalette::ButtonText, readableOn(c, p.color(QPalette::ButtonText)));
        p.setColor(QPalette::WindowText, readableOn(c, p.color(QPalette::WindowText)));
    }
    w->setPalette(p);
    // Without autoFillBackground, most child widgets leave their Window colour unpainted.
    w->setAutoFillBackground(true);
}

void setFontName(QWidget* w, const QString& designName)
{
    const QFont old = w->font();
    // Only the family comes from the design name. Size, bold and italic are passed in, and
    // underline and strike-out are copied afterwards.
    QFont f = fonts::makeFont(designName, old.pointSizeF(), old.bold(), old.italic());
    f.setUnderline(old.underline());
    f.setStrikeOut(old.strikeOut());
    // A font sized in pixels reports a point size of -1, so its pixel size is carried over
    // instead.
    if (old.pointSizeF() <= 0)
        f.setPixelSize(old.pixelSize());
    w->setFont(f);
}

void styleGrid(QWidget* w, const QColor& accent, const QColor& background)
{
    // The grid class takes fixed-cell and selection colours directly, and a minimum row height of
    // 320 twips.
    if (auto* grid = qobject_cast<Grid*>(w)) {
        grid->setBackColorFixed(accent);
        grid->setForeColorFixed(background);
        grid->setBackColorSel(accent);
        grid->setForeColorSel(Qt::white);
        const QFont old = grid->font();
        grid->setFont(fonts::makeFont(QStringLiteral("MS Sans Serif"), old.pointSizeF(), true, old.italic()));
        grid->setRowHeightMin(320);
        return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(w);
    // A widget that wraps a view, rather than being one, is searched for its first item-view
    // child.
    if (!view)
        view = w->findChild<QAbstractItemView*>();
    if (!view)
        return;
    auto fixedCells = [&](QWidget* target) {
        QPalette p = target->palette();
        p.setColor(QPalette::Button, accent);
        p.setColor(QPalette::Window, accent);
        p.setColor(QPalette::ButtonText, background);
        p.setColor(QPalette::WindowText, background);
        p.setColor(QPalette::Highlight, accent);
        p.setColor(QPalette::HighlightedText, Qt::white);
        target->setPalette(p);
    };
    fixedCells(view);
    const QFont old = view->font();
    view->setFont(fonts::makeFont(QStringLiteral("MS Sans Serif"), old.pointSizeF(), true, old.italic()));
    if (auto* table = qobject_cast<QTableView*>(view)) {
        fixedCells(table->horizontalHeader());
        fixedCells(table->verticalHeader());
        QHeaderView* rows = table->verticalHeader();
        // Converts the grid's 320-twip minimum to pixels for the table's row header.
        const int minimum = twipsToPx(320);
        rows->setMinimumSectionSize(minimum);
        // The default size is only raised, never lowered, so taller designed rows stay as they
        // are.
        if (rows->defaultSectionSize() < minimum)
            rows->setDefaultSectionSize(minimum);
    }
}

// Re-applies the "System" theme when the desktop's palette changes.
class SystemThemeWatcher : public QObject {
public:
    // Parented to the window so it is deleted with it. The object name lets watchSystemColours
    // find it again.
    SystemThemeWatcher(Window& window, QWidget* strip) : QObject(&window), window_(&window), strip_(strip)
    {
        setObjectName(QStringLiteral("pvSystemThemeWatcher"));
        // The desktop's palette change is announced to the application object.
        QCoreApplication::instance()->installEventFilter(this);
    }
    void setStrip(QWidget* strip) { strip_ = strip; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // QPointer turns window_ null if the window is destroyed, so a later palette change does
        // nothing.
        if (watched == QCoreApplication::instance() && e->type() == QEvent::ApplicationPaletteChange && window_)
            applyTheme(*window_, strip_, QStringLiteral("System"));
        // Returns false so the event still reaches every other receiver.
        return false;
    }

private:
    QPointer<Window> window_;
    QPointer<QWidget> strip_;
};

void watchSystemColours(Window& window, QWidget* strip, bool on)
{
    // Only direct children are searched, so a watcher belonging to a child window is not taken for
    // this window's.
    auto* watcher = dynamic_cast<SystemThemeWatcher*>(
        window.findChild<QObject*>(QStringLiteral("pvSystemThemeWatcher"), Qt::FindDirectChildrenOnly));
    if (on && !watcher)
        new SystemThemeWatcher(window, strip);
    else if (on)
        watcher->setStrip(strip);
    else
        delete watcher;
}

} // namespace

QColor ThemeColour::resolve() const
{
    // The desktop palette is read on each call, so a re-apply after a palette change picks up the
    // new colours.
    if (systemRole != QPalette::NoRole)
        return QGuiApplication::palette().color(QPalette::Active, systemRole);
    return fixed;
}

Theme themeByName(const QString& name)
{
    if (name == QLatin1String("Olive"))
        return {rgb(18, 149, 56), rgb(228, 251, 198)};
    if (name == QLatin1String("Blue"))
        return {rgb(111, 104, 193), rgb(222, 220, 241)};
    if (name == QLatin1String("Dark"))
        return {rgb(100, 100, 100), rgb(224, 224, 224)};
    // The accent follows the Highlight role and the background follows the Window role.
    if (name == QLatin1String("System"))
        return {{QColor(), QPalette::Highlight}, {QColor(), QPalette::Window}};
    if (name == QLatin1String("Classic"))
        return {rgb(0, 0, 0), rgb(255, 255, 255)};
    if (name == QLatin1String("Brown"))
        return {rgb(86, 30, 20), rgb(208, 192, 176)};
    if (name == QLatin1String("Sky"))
        return {rgb(36, 146, 255), rgb(191, 235, 255)};
    // Any name not listed above gets this last pair.
    return {rgb(182, 69, 20), rgb(244, 185, 159)};
}

QString themeFontName(const QString& uiLanguage)
{
    static const QStringList sansSerif{QStringLiteral("Russian"), QStringLiteral("Arabic"), QStringLiteral("French"),
                                       QStringLiteral("German")};
    // The match is case-sensitive, so "arabic" gets Arial.
    return sansSerif.contains(uiLanguage, Qt::CaseSensitive) ? QStringLiteral("MS Sans Serif")
                                                             : QStringLiteral("Arial");
}

void applyTheme(Window& window, QWidget* strip, const QString& themeName)
{
    const Theme theme = themeByName(themeName);
    const QColor accent = theme.accent.resolve();
    const QColor background = theme.background.resolve();
    const QString font = themeFontName(session().uiLanguage);

    // Several tests can match one control, and the later one wins. For example, a name containing
    // both "Command" and "Option" ends with the background colour.
    for (QObject* o : window.controls()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;   // menu entries have no colours
        const QString name = w->objectName();
        if (qobject_cast<QLabel*>(w))
            setFontName(w, font);
        if (name == QLatin1String("Image1")) {
            // Image1 collapses to zero height under every theme.
            w->setMaximumHeight(0);
            w->resize(w->width(), 0);
        }
        if (qobject_cast<QGroupBox*>(w) || qobject_cast<QDateTimeEdit*>(w))
            setFontName(w, font);
        // These are substring matches: Command1, Command12 and cmdCommand all match.
        if (name.contains(QLatin1String("Command")))
            setBackground(w, accent);
        if (name.contains(QLatin1String("Frame")))
            setBackground(w, background);
        if (name.contains(QLatin1String("label17")))
            setBackground(w, accent);
        if (name.contains(QLatin1String("Shape1"))) {
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, accent);
            w->setPalette(p);
        }
        if (name.contains(QLatin1String("Check")))
            setBackground(w, background);
        if (name == QLatin1String("chSec"))
            setBackground(w, accent);
        if (name.contains(QLatin1String("Option")))
            setBackground(w, background);
        if (name == QLatin1String("FG") || name == QLatin1String("fg") || name == QLatin1String("FG1"))
            styleGrid(w, accent, background);
    }

    // frmPrevew keeps a white page, and its Label6 bar takes the accent instead of the strip.
    if (window.name() != QLatin1String("frmPrevew")) {
        setBackground(&window, background);
        if (strip)
            setBackground(strip, accent);
    } else {
        if (auto* bar = qobject_cast<QWidget*>(window.control(QStringLiteral("Label6"), -1, Qt::CaseSensitive)))
            setBackground(bar, accent);
        setBackground(&window, Qt::white);
    }
    // Runs on every apply, so switching away from System removes the watcher and switching to it
    // installs one.
    watchSystemColours(window, strip, themeName == QLatin1String("System"));
}

} // namespace pv
