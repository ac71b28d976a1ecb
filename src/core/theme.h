#pragma once
// Colour themes: a theme is an accent and a background colour chosen by
// name (exact, letter case included; any other name gets the fallback pair).
// applyTheme colours a window's controls by kind and by name, sets the font
// name of labels, frames and date pickers by the interface language, styles
// the grids and hides the decoration line `Image1`.
//
// Grids (controls named FG, fg or FG1) are styled through their palette:
// fixed cells take QPalette::Button / ButtonText, the selection Highlight /
// HighlightedText, so a grid that paints its own fixed cells reads those.
#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

namespace pv {

class Window;

// A theme colour: a fixed colour, or a role of the desktop's palette that
// follows the desktop's colour scheme.
struct ThemeColour {
    QColor fixed;
    QPalette::ColorRole systemRole = QPalette::NoRole;
    QColor resolve() const;
};

struct Theme {
    ThemeColour accent;
    ThemeColour background;
};

Theme themeByName(const QString& name);
// "MS Sans Serif" for Russian, Arabic, French and German, "Arial" otherwise.
QString themeFontName(const QString& uiLanguage);

// Themes `window`; `strip` is its bottom button strip (may be null). The
// "System" theme is applied again whenever the desktop's palette changes.
void applyTheme(Window& window, QWidget* strip, const QString& themeName);

} // namespace pv
