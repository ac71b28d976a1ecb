/*
 * Builds each setting key from its application, section, key name and default, and reads or writes
 * it through the platform settings store. Most keys belong to the Quelvar application. The amount
 * language, Arabic and name prefix keys belong to the executable's own name, so differently named
 * executables keep those apart. Values come back as text, and settingNumber turns the numeric ones
 * into whole numbers.
 */
#include "chequewindow/settingkeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

#include "core/controlhelpers.h"
#include "platform/settings.h"

namespace pv::cheque {

QString SettingKey::read() const
{
    // Each call goes to the store; SettingKey holds nothing of its own beyond the default it
    // passes along.
    return settings::getSetting(app, section, key, defaultValue);
}

bool SettingKey::write(const QString& value) const
{
    return settings::saveSetting(app, section, key, value);
}

QString quelvarApp()
{
    return QStringLiteral("Quelvar");
}

QString exeApp()
{
    // completeBaseName drops only the last suffix, so an executable named a.b.exe gives the
    // application name a.b.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

namespace keys {

namespace {
// q and exe differ only in the application name; def is an empty string when left out.
SettingKey q(const QString& section, const QString& key, const QString& def = {})
{
    return {quelvarApp(), section, key, def};
}
SettingKey exe(const QString& section, const QString& key, const QString& def = {})
{
    return {exeApp(), section, key, def};
}
// The section shared by most keys; days and noDays spell their section separately, in lower case.
const QString S = QStringLiteral("Settings");
} // namespace

SettingKey printer() { return q(S, QStringLiteral("Printer")); }
SettingKey printer1() { return q(S, QStringLiteral("Printer1")); }
SettingKey orientation() { return q(S, QStringLiteral("Orintation")); }
SettingKey blockSymbol() { return q(S, QStringLiteral("blockSymbol"), QStringLiteral("#")); }
SettingKey bar() { return q(S, QStringLiteral("bar"), QStringLiteral("Vertical")); }
SettingKey custom() { return q(S, QStringLiteral("Custom"), QStringLiteral("0")); }
SettingKey google() { return q(S, QStringLiteral("google"), QStringLiteral("1")); }
SettingKey days() { return q(QStringLiteral("settings"), QStringLiteral("days"), QStringLiteral("0")); }
SettingKey noDays() { return q(QStringLiteral("settings"), QStringLiteral("nodays"), QStringLiteral("3")); }
SettingKey caps() { return q(S, QStringLiteral("caps"), QStringLiteral("0")); }
SettingKey balance() { return q(S, QStringLiteral("balance"), QStringLiteral("0")); }
SettingKey ref() { return q(S, QStringLiteral("Ref"), QStringLiteral("0")); }
SettingKey theme() { return q(S, QStringLiteral("theme"), QStringLiteral("Olive")); }
SettingKey askPrinter() { return {QStringLiteral("quelvar"), QStringLiteral("sec"), QStringLiteral("ask"), QStringLiteral("0")}; }
// One key per account, named by the account's autokey as decimal text: account 42 reads line2\42.
SettingKey payeeTwoLines(qint64 accAutokey)
{
    return q(QStringLiteral("line2"), QString::number(accAutokey), QStringLiteral("0"));
}
SettingKey payeeLineHeight(qint64 accAutokey)
{
    return q(QStringLiteral("height"), QString::number(accAutokey), QStringLiteral("15"));
}

// Company 7 keeps its last selected account label under Settings\7, with an empty default.
SettingKey companyAccount(qint64 compAutokey) { return q(S, QString::number(compAutokey)); }
SettingKey stamp() { return q(S, QStringLiteral("apy"), QStringLiteral("A")); }
// The strip title is itself the key name, so each strip keeps its own number of copies.
SettingKey printCopies(const QString& title) { return q(QStringLiteral("Print"), title, QStringLiteral("1")); }
SettingKey amountLanguage() { return exe(QStringLiteral("lang"), QStringLiteral("amtLang"), QStringLiteral("English")); }
SettingKey russianCurrency() { return q(QStringLiteral("Lang"), QStringLiteral("Russ"), QStringLiteral("руб")); }
SettingKey arabicPayee() { return exe(QStringLiteral("sec"), QStringLiteral("Arab"), QStringLiteral("0")); }
SettingKey arabicWords() { return exe(QStringLiteral("sec"), QStringLiteral("Arab1"), QStringLiteral("0")); }
SettingKey namePrefix() { return exe(QStringLiteral("sec"), QStringLiteral("Civil")); }

} // namespace keys

bool showChequeImageSetting()
{
    // Read through getRegValue rather than through a SettingKey. Whatever comes back goes through
    // settingNumber, so a value that is not a number counts as off, and "2" counts as on.
    return settingNumber(getRegValue(quelvarApp(), QStringLiteral("Show"), QStringLiteral("img"), 0, false)) != 0;
}

int settingNumber(const QString& value)
{
    bool ok = false;
    // Spaces around the value are ignored: " 2.6 " gives 3 and "-1.5" gives -2, since lround
    // rounds halves away from zero. "abc", an empty value, or text that parses to infinity or NaN
    // all give 0.
    const double d = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    return int(std::lround(d));
}

} // namespace pv::cheque
