#pragma once
// Interface texts from the language files LNG/*_lng.ini beside the program.
// Section IDENTIFICATION key `language` names the language; every other
// section is named as a window: its first key's value is the window's
// caption, and every key names a control (Label1(3) names element 3 of the
// array Label1) whose caption becomes the value. Nothing is built in: a text
// that no file supplies keeps the caption the window was designed with.
//
// A window applies its texts and its theme when it loads (a few whose
// language may change while they live, such as the login window and the
// register's cheque entry windows, when they activate):
//
//     pv::applyLanguage(pv::session().uiLanguageIndex, *this);
//     pv::applyTheme(*this, Picture1, pv::session().curTheme);
//
// and has its section (caption first, then each captioned control, hidden
// message labels included) in both shipped files, data/LNG/English_lng.ini
// and Arabic_lng.ini; tests check a window against them with
// tests/support/languagecheck.h.
#include <QString>

class QComboBox;

namespace pv {

class Window;

// The LNG folder beside the program.
QString languageFolder();

// Lists the good language files into `box` (without selecting an entry) and
// fills session().languageFiles in the same order, so a list index is a
// table index. A file without a language name is reported and left out.
// False when no file matches or none is good.
bool loadLanguageList(Window& window, QComboBox& box);

// Writes the texts of session().languageFiles[index] into the window. Keys
// that name no control, a control without a caption or a missing array
// element are skipped; a missing file, section or entry changes nothing.
void applyLanguage(int index, Window& window);

// The toolkit's own texts (the buttons of message boxes and the like) in the
// named interface language ("Arabic"), where its translations are
// installed; other languages, and a language without them, leave them in
// English. The application's layout direction stays left to right whatever
// the toolkit's texts. False when none were found for the language.
bool useToolkitTexts(const QString& languageName);

// One value of a section, or with a null key the section's key names each
// followed by '\0'; values and key lists are cut to the 450-character buffer.
QString readIni(const QString& path, const QString& section, const QString& key, const QString& defaultValue);

// "Label1(3)" -> name "Label1", index 3, true. Without "(" the name is the
// whole key; without ")" or a number between the brackets the name is the
// text before "(". Both return false with index 0.
bool splitIndexedName(const QString& key, QString& name, int& index);

} // namespace pv
