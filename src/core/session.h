#pragma once
// The process-wide session state: values set at login and read everywhere,
// the values loaded with the selected account, and the print-flow flags that
// callers of the cheque window set. One instance per process, reset between
// tests with resetSession().
#include <QString>
#include <QVector>

namespace pv {

struct LanguageFile {
    QString displayName;   // IDENTIFICATION\language
    QString fileName;      // without folder
};

struct SessionState {
    // path.txt
    QString sqlHost, sqlDatabase, sqlUser, sqlPassword;

    // login
    qint64 curCompAutokey = 0;
    qint64 curUserAutokey = 0;
    QString curUserName;
    QString curUserType;              // "Admin", "User", "CRM", "Finance"
    QString uiLanguage = QStringLiteral("English");
    int uiLanguageIndex = 0;
    QVector<LanguageFile> languageFiles;
    QString curTheme = QStringLiteral("Blue");
    QString stdDateFormat = QStringLiteral("dd-MM-yyyy");
    QString chqDateFormat = QStringLiteral("dd-MM-yyyy");

    // the local database file and its folders (getDbPath)
    QString dataPath;
    QString dbFolder;
    QString localDbPassword;

    // loaded with the selected account
    QString amtSymbol = QStringLiteral("#");
    QString acctAr1, acctAr2;
    QString fractionWord;
    QString chqDec = QStringLiteral("100");      // "100" or "1000" sub-units
    QString chqLng;                              // "E" or "A"
    QString chqLngCopy;
    int payeeTwoLines = 0;                       // 1: the payee may take two lines
    bool alignRight = false;
    int printCopies = 1;
    int regDec = 2;

    // per-user settings read by the words and print code
    bool wordsCaps = false;
    QString amtLanguage = QStringLiteral("English");
    QString showBalance;                         // Settings\balance
    int payeeRight = 0;
    bool showChequeImage = false;

    // the cheque being printed (how it is printed travels with the print
    // request, core/chequeprinter.h, never in the session)
    bool printSecurity = false;
    QString chqToWords;
    int printMode = 0;                           // 2 after a landscape page preparation, 1 after a picture one

    // the designer and the pickers
    bool designMode = false;
    qint64 pickedAccAutokey = 0;
    int listRow = 0;                  // grid row last used in the account or payee list
    int pickedFontSize = 0;
};

SessionState& session();
void resetSession();

} // namespace pv
