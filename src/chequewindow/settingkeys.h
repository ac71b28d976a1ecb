#pragma once
// The settings-store keys of the print settings and of the cheque window,
// each with the default its readers use. Application "Quelvar" unless said
// otherwise; section and key names compare without regard to case.
#include <QString>

namespace pv::cheque {

struct SettingKey {
    QString app;
    QString section;
    QString key;
    QString defaultValue;

    QString read() const;
    bool write(const QString& value) const;
};

// The application name of most keys.
QString quelvarApp();
// The executable's own name, the application of the header strip's options.
QString exeApp();

namespace keys {
// Written by the print settings dialog.
SettingKey printer();        // Settings\Printer: the cheque printer, ""
SettingKey printer1();       // Settings\Printer1: the voucher printer, ""
SettingKey orientation();    // Settings\Orintation (spelled so): feed mode, "" (the dialog shows "Portrait")
SettingKey blockSymbol();    // Settings\blockSymbol, "#"
SettingKey bar();            // Settings\bar: launcher layout, "Vertical"
SettingKey custom();         // Settings\Custom: voucher through its report file, "0"
SettingKey google();         // Settings\google: launcher web panel, "1"
SettingKey days();           // settings\days: reminder, "0"
SettingKey noDays();         // settings\nodays: reminder days, "3"
SettingKey caps();           // Settings\caps: words in capitals, "0"
SettingKey balance();        // Settings\balance: show the balance, "0"
SettingKey ref();            // Settings\Ref: show the reference, "0"
SettingKey theme();          // Settings\theme, "Olive"
SettingKey askPrinter();     // sec\ask of application "quelvar": printer dialog first, "0"
SettingKey payeeTwoLines(qint64 accAutokey);   // line2\<key>, "0"
SettingKey payeeLineHeight(qint64 accAutokey); // height\<key>, "15"

// Written by the cheque window and its header strip.
SettingKey companyAccount(qint64 compAutokey); // Settings\<company key>: account label last selected, ""
SettingKey stamp();                            // Settings\apy: "A" none, "B" Account Payee, "C" Non Negotiable
SettingKey printCopies(const QString& title);  // Print\<strip title>: copies, "1"
SettingKey amountLanguage();                   // lang\amtLang (executable's name), "English"
SettingKey russianCurrency();                  // Lang\Russ, "руб"
SettingKey arabicPayee();                      // sec\Arab (executable's name), "0"
SettingKey arabicWords();                      // sec\Arab1 (executable's name), "0"
SettingKey namePrefix();                       // sec\Civil (executable's name), ""
} // namespace keys

// "Show Image": the per-user registry value Show\img of Quelvar, default 0.
bool showChequeImageSetting();

// A whole number as the cheque window reads a numeric setting: the value
// when it is a number (rounded), 0 otherwise.
int settingNumber(const QString& value);

} // namespace pv::cheque
