// The account window: creating and editing an account, and its cheque
// design carried through a design file.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>
#include <QDateTime>
#include <QTest>

#include "chequewindow/bankmenu.h"
#include "data/chequestore.h"
#include "masterdata/accountstore.h"
#include "masterdata/frmAccount.h"
#include "masterdata/frmAddParty.h"
#include "masterdata/frmPartyLst.h"
#include "masterdata_fixture.h"
#include "platform/window.h"
#include "scripted_dialogs.h"
#include "throughrelay.h"
#include "userinput.h"

using namespace pv;
namespace df = pv::designfile;
using pvtest::sampleDesign;

namespace {

// Helpers drive the account window and read back what it stored. A window opened with no key in
// lblRef creates an account; one opened with a key edits that account. Designs are given directly
// through accounts::storeDesign. Files are written and read raw, and imports run through scripted
// dialogs.
class AccountWindowTest : public pvtest::MasterDataTest {
protected:
    frmAccount& openNew()
    {
        frmAccount& w = form<frmAccount>();
        w.showModeless();
        return w;
    }

    // The key must be in lblRef before getDetails, which loads that account into the boxes.
    frmAccount& openExisting(qint64 key)
    {
        frmAccount& w = form<frmAccount>();
        w.lblRef->setText(QString::number(key));
        w.getDetails();
        w.showModeless();
        return w;
    }

    // findText gives -1 for an empty or unknown name, so the "no company" case leaves no company
    // selected.
    static void fill(frmAccount& w, const QString& company, const QString& code, const QString& bank,
                     const QString& number)
    {
        w.cmbComp->setCurrentIndex(w.cmbComp->findText(company));
        w.txtBcode->setText(code);
        w.txtBankName->setText(bank);
        w.txtAccNo->setText(number);
    }

    struct Row {
        qint64 comp;
        QString code, bank, number, label, active;
        QDateTime edate;
    };
    // Also asserts that the row carries the current user's key, so each save checked through this
    // helper must stamp the user.
    static Row row(qint64 key)
    {
        db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT compAutokey, bankCode, Bank, AccNo, AccBank, active, edate, userAutokey "
                            "FROM tblAccount WHERE AccAutokey = ?",
                            {key}));
        EXPECT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.integer("userAutokey"), session().curUserAutokey);
        return {rs.integer(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4), rs.text(5),
                rs.field(6).toDateTime()};
    }

    // The highest key, read right after a create to find the new account.
    static qint64 lastAccount() { return db::scalar(con(), "SELECT max(AccAutokey) FROM tblAccount").toLongLong(); }

    static void giveDesign(qint64 acc, const df::Values& v)
    {
        QString error;
        ASSERT_NE(accounts::storeDesign(acc, v, &error), accounts::DesignStore::Failed) << error.toStdString();
    }

    // The default argument is a null QByteArray, so no file is made. Such a path serves as an
    // export target or as a missing file. An empty but non-null QByteArray does create an empty
    // file.
    static QString file(const QString& name, const QByteArray& bytes = {})
    {
        const QString path = QDir(pvtest::tempDir()).filePath(name);
        if (!bytes.isNull()) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        return path;
    }

    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Imports a file into the open window, answering the question with Yes.
    static void importFile(frmAccount& w, const QString& path)
    {
        // The file dialog returns this path, and the import question is answered Yes.
        pvtest::dialogs().files = {path};
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        w.Command4->click();
    }

    // Skips the first two columns and lower-cases the names so the expected lists stay short. A
    // null field is listed as "null".
    static QStringList settingsRow(qint64 acc)
    {
        db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT * FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey", {acc}));
        QStringList out;
        for (int i = 2; i < rs.fieldCount(); ++i)
            out << rs.fieldName(i).toLower() + "=" + (rs.field(i).isNull() ? QString("null") : rs.text(i));
        return out;
    }
};

} // namespace

// The inactive second company is still offered. The code is stored upper-case and the label is
// code-number, so "abc" and "0012" give "ABC-0012". edate must be no earlier than one second
// before the save.
TEST_F(AccountWindowTest, NewAccountIsStoredWithItsDisplayNameAndNoDesignYet)
{
    company("Second Co", "0");
    frmAccount& w = openNew();
    EXPECT_EQ(w.windowTitle(), "Create Bank Account");
    EXPECT_EQ(w.cmbComp->count(), 2);   // inactive companies too
    EXPECT_EQ(w.cmbComp->currentIndex(), -1);
    EXPECT_TRUE(w.Check1->isChecked());
    fill(w, "Default Company", "abc", "Alpha Bank", "0012");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w.Command2->click();

    EXPECT_FALSE(Forms::isLoaded<frmAccount>());
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
    const qint64 key = lastAccount();
    const Row r = row(key);
    EXPECT_EQ(r.comp, 1);
    EXPECT_EQ(r.code, "ABC");
    EXPECT_EQ(r.bank, "Alpha Bank");
    EXPECT_EQ(r.number, "0012");
    EXPECT_EQ(r.label, "ABC-0012");
    EXPECT_EQ(r.active, "1");
    EXPECT_GE(r.edate, before);
    // Settings and design come with the account's first design.
    EXPECT_EQ(count("tblBankSettings", "AccAutokey = ?", {key}), 0);
    EXPECT_EQ(count("tblBankDetails", "AccAutokey = ?", {key}), 0);
    EXPECT_EQ(cheque::bankMenuAccounts(con(), 1).value(), QStringList());
}

// An edit stores edate as today at midnight. This is unlike a create, which keeps the time. The
// account is rewritten in place, so tblAccount still holds one row.
TEST_F(AccountWindowTest, EditingRewritesTheAccountAndRenamesIt)
{
    const qint64 other = company("Second Co");
    const qint64 key = account(1, "ABC", "12-34");
    frmAccount& w = openExisting(key);
    EXPECT_EQ(w.cmbComp->currentText(), "Default Company");
    EXPECT_EQ(w.txtBcode->text(), "ABC");
    EXPECT_EQ(w.txtBankName->text(), "Bank ABC");
    EXPECT_EQ(w.txtAccNo->text(), "12-34");
    EXPECT_TRUE(w.Check1->isChecked());

    fill(w, "Second Co", "xyz", "", "99");
    w.Check1->setChecked(false);
    w.Command2->click();
    EXPECT_FALSE(Forms::isLoaded<frmAccount>());
    const Row r = row(key);
    EXPECT_EQ(r.comp, other);
    EXPECT_EQ(r.label, "XYZ-99");
    EXPECT_EQ(r.bank, "");
    EXPECT_EQ(r.active, "0");
    EXPECT_EQ(r.edate, QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(count("tblAccount"), 1);
}

// Blank text counts as given, so "  " and " " pass. A refusal shows lbl2's text and keeps the
// window open, so each refused case unloads it before the next openNew.
TEST_F(AccountWindowTest, RequiredBoxesAreCompanyCodeAndNumber)
{
    struct Case { const char* name; QString company, code, number; bool stored; };
    const Case cases[] = {
        {"all given", "Default Company", "abc", "1", true},
        {"blanks pass", "Default Company", "  ", " ", true},
        {"no company", "", "abc", "1", false},
        {"no code", "Default Company", "", "1", false},
        {"no number", "Default Company", "abc", "", false},
    };
    for (const auto& c : cases) {
        pvtest::dialogs().clear();
        const int before = count("tblAccount");
        frmAccount& w = openNew();
        fill(w, c.company, c.code, "", c.number);
        w.Command2->click();
        EXPECT_EQ(count("tblAccount"), before + (c.stored ? 1 : 0)) << c.name;
        EXPECT_EQ(Forms::isLoaded<frmAccount>(), !c.stored) << c.name;
        if (!c.stored) {
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{w.lbl2->text()}) << c.name;
            EXPECT_FALSE(w.lbl2->text().isEmpty());
            Forms::unload<frmAccount>();
        }
    }
}

// The closed connection makes the save fail. The message is lbl1's text, a line break and then
// more text, and the typed boxes are kept.
TEST_F(AccountWindowTest, FailedSaveReportsAndKeepsTheBoxes)
{
    frmAccount& w = openNew();
    fill(w, "Default Company", "abc", "Alpha", "1");
    con().close();
    w.Command2->click();
    ASSERT_TRUE(Forms::isLoaded<frmAccount>());
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_TRUE(pvtest::dialogs().lastText().startsWith(w.lbl1->text() + "\n"));
    EXPECT_GT(pvtest::dialogs().lastText().size(), w.lbl1->text().size() + 1);
    EXPECT_EQ(w.txtBcode->text(), "abc");
}

// Saving an account deleted meanwhile closes the window with no message and does not create the
// account again.
TEST_F(AccountWindowTest, AccountThatVanishedClosesTheWindowSilently)
{
    const qint64 key = account(1, "ABC", "1");
    frmAccount& w = openExisting(key);
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblAccount"));
    w.Command2->click();
    EXPECT_FALSE(Forms::isLoaded<frmAccount>());
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
    EXPECT_EQ(count("tblAccount"), 0);
}

// Keys of 40000, 40001 and 70000 must survive loading and saving unchanged.
TEST_F(AccountWindowTest, KeysBeyondSixteenBitsAreKept)
{
    ASSERT_TRUE(db::insert(con(), "tblCompMain", {{"compAutokey", 40001}, {"displayname", "Big Co"}, {"active", "1"}})
                    .isValid());
    ASSERT_TRUE(db::insert(con(), "tblAccount",
                           {{"AccAutokey", 40000}, {"compAutokey", 40001}, {"bankCode", "BIG"}, {"AccNo", "7"},
                            {"AccBank", "BIG-7"}, {"active", "1"}})
                    .isValid());
    session().curUserAutokey = 70000;
    frmAccount& w = openExisting(40000);
    EXPECT_EQ(w.txtBcode->text(), "BIG");
    EXPECT_EQ(w.cmbComp->currentText(), "Big Co");
    w.Command2->click();
    EXPECT_EQ(db::scalar(con(), "SELECT compAutokey FROM tblAccount WHERE AccAutokey = 40000").toLongLong(), 40001);
    EXPECT_EQ(db::scalar(con(), "SELECT userAutokey FROM tblAccount WHERE AccAutokey = 40000").toLongLong(), 70000);
}

// With two companies of one name, the first key wins. An unknown name gives key 1.
TEST_F(AccountWindowTest, CompanyKeyOfADisplayName)
{
    const qint64 first = company("Twin");
    company("Twin");
    EXPECT_EQ(accounts::companyKey("Twin"), first);
    EXPECT_EQ(accounts::companyKey("Nobody"), 1);
}

// Row BSAutokey 1 is set first, so the expected list shows which fields the new account's settings
// take from it and which get fixed values. Kept: fontname, fontstyle, printer, reserved, decname,
// logo and align. Set: orient, lng, ar, symbol, curname and block. Nulled: arr, ar1 and ar2.
TEST_F(AccountWindowTest, FirstDesignBringsTheSettingsRowAndTheBankMenuPlace)
{
    ASSERT_TRUE(db::exec(con(), "UPDATE tblBankSettings SET fontName = 'Courier', fontStyle = 'Italic', "
                                "printer = 'Cheques', orient = 'yyyy', reserved = 'r', decName = 'Cents', "
                                "logo = 'Yes', align = 'Right', lng = 'A', ar = '1000', arr = 'x', symbol = '$', "
                                "curname = 'Dinar', block = '1', ar1 = 'y', Ar2 = 'z' WHERE BSAutokey = 1"));
    frmAccount& created = openNew();
    fill(created, "Default Company", "abc", "Alpha", "0012");
    created.Command2->click();
    const qint64 key = lastAccount();

    // One formatted line, ended by CR LF and written as UTF-8.
    const QString chq = file("ABC.chq", (*df::formatLine(sampleDesign()) + "\r\n").toUtf8());
    frmAccount& w = openExisting(key);
    importFile(w, chq);
    EXPECT_EQ(pvtest::dialogs().texts(), (QStringList{"Do you want to import this design?", "Design Added"}));
    EXPECT_EQ(w.lblpath->text(), chq);
    EXPECT_EQ(settingsRow(key),
              (QStringList{"fontname=Courier", "fontstyle=Italic", "printer=Cheques", "orient=dd-MM-yyyy",
                           "reserved=r", "decname=Cents", "logo=Yes", "align=Right", "lng=E", "ar=100", "arr=null",
                           "symbol=#", "curname=", "block=0", "ar1=null", "ar2=null"}));
    EXPECT_EQ(cheque::bankMenuAccounts(con(), 1).value(), QStringList{"ABC-0012"});

    // A second import of the same file updates the design and adds no second details or settings
    // row.
    pvtest::dialogs().clear();
    importFile(w, chq);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Design Updated");
    EXPECT_EQ(count("tblBankDetails", "AccAutokey = ?", {key}), 1);
    EXPECT_EQ(count("tblBankSettings", "AccAutokey = ?", {key}), 1);
}

TEST_F(AccountWindowTest, ExportThenImportCopiesTheDesignExactly)
{
    const qint64 from = account(1, "ABC", "1");
    const qint64 to = account(1, "XYZ", "2");
    const df::Values design = sampleDesign();
    giveDesign(from, design);
    giveDesign(to, sampleDesign(999));
    // The details key is kept so the import can be shown to update this row in place, not delete
    // it and insert another.
    const qint64 toRow = db::scalar(con(), "SELECT BDAutokey FROM tblBankDetails WHERE AccAutokey = ?", {to}).toLongLong();

    frmAccount& w = openExisting(from);
    const QString chq = file("out.chq");
    // Both exports go to one file, so the second appends a second line.
    pvtest::dialogs().files = {chq, chq};
    w.Command3->click();
    w.Command3->click();
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().lastText().toStdString();
    const QList<QByteArray> lines = contents(chq).split('\n');
    // Splitting on line feeds gives three pieces: two lines and the empty piece after the last.
    ASSERT_EQ(lines.size(), 3);   // two lines, each ended by CR LF
    EXPECT_TRUE(lines[0].startsWith("0;0;7200;3000;"));
    // The bank name is written in the single-byte code page, and the CR of CR LF stays on the
    // piece.
    EXPECT_TRUE(lines[0].endsWith(";Banque G\xe9n\xe9rale \r"));
    EXPECT_EQ(lines[0].count(';'), 41);
    Forms::unload<frmAccount>();

    frmAccount& target = openExisting(to);
    importFile(target, chq);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Design Updated");
    const auto got = accounts::loadDesign(to);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, *accounts::loadDesign(from));
    EXPECT_EQ(db::scalar(con(), "SELECT BDAutokey FROM tblBankDetails WHERE AccAutokey = ?", {to}).toLongLong(), toRow);
    EXPECT_EQ(count("tblBankDetails"), 2);
}

// A design's starting cheque number goes out in its file and comes back
// in another account digit for digit, over the register's whole range of
// cheque numbers; another desktop reads it as stored.
TEST_F(AccountWindowTest, ExportAndImportCarryEveryStartingNumberOfTheRange)
{
    const qint64 from = account(1, "ABC", "1");
    const qint64 to = account(1, "XYZ", "2");
    giveDesign(to, sampleDesign(999));
    // A second connection reads cno, so the imported value must be committed and not only visible
    // to the window's own connection.
    db::Connection other(QStringLiteral("other-desktop"));
    ASSERT_TRUE(other.open(con().connInfo())) << other.lastError().toStdString();
    for (const qint64 start : {qint64(2147483648LL), qint64(5'000'000'000LL), store::lastChequeNumber}) {
        SCOPED_TRACE(start);
        df::Values design = sampleDesign();
        design[32] = start;
        giveDesign(from, design);
        frmAccount& w = openExisting(from);
        const QString chq = file(QStringLiteral("start-%1.chq").arg(start));
        pvtest::dialogs().clear();
        pvtest::dialogs().files = {chq};
        w.Command3->click();
        EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().lastText().toStdString();
        // The starting number appears in the file digit for digit, between separators.
        EXPECT_TRUE(contents(chq).contains(";" + QByteArray::number(start) + ";"));
        Forms::unload<frmAccount>();

        frmAccount& target = openExisting(to);
        importFile(target, chq);
        EXPECT_EQ(pvtest::dialogs().lastText(), "Design Updated");
        EXPECT_EQ(db::scalar(other, "SELECT cno FROM tblBankDetails WHERE AccAutokey = ?", {to}).toLongLong(), start);
        Forms::unload<frmAccount>();
    }
}

TEST_F(AccountWindowTest, HandWrittenDesignFileLoads)
{
    // The earlier line is ignored because only the last line counts. A lone line feed and a
    // missing final line end are accepted. "000042" loads as 42 and 5010.5 keeps its fraction.
    const qint64 acc = account(1, "ABC", "1");
    // Another design above, a line feed alone as line end, no end after the
    // last line.
    QByteArray text = "0;0;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;;1;1;1;1;9;9;9;9;9;1;1;1;1;1;1;1;old\n";
    text += "0;0;11520;5010.5;3000;495;1200;2640;1935;315;7920;360;6600;345;1680;1080;8100;315;1680;1560;"
            "1935;375;7920;1980;No;6480;315;480;1980;10;12;11;14;9;000042;720;480;4080;120;1560;600;ABC-1";
    const QString chq = file("hand.chq", text);
    frmAccount& w = openExisting(acc);
    importFile(w, chq);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Design Added");
    const auto d = accounts::loadDesign(acc);
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)[0].toDouble(), 11520);
    EXPECT_EQ((*d)[1].toDouble(), 5010.5);
    EXPECT_EQ((*d)[22].toString(), "No");
    EXPECT_EQ((*d)[27].toLongLong(), 10);
    EXPECT_EQ((*d)[32].toLongLong(), 42);
    EXPECT_EQ((*d)[38].toDouble(), 600);
    EXPECT_EQ((*d)[39].toString(), "ABC-1");
}

TEST_F(AccountWindowTest, MalformedFilesAreRefusedAndChangeNothing)
{
    const qint64 designed = account(1, "ABC", "1");
    const qint64 bare = account(1, "XYZ", "2");
    giveDesign(designed, sampleDesign());
    // sampleDesign(5000) differs in its first column, so "0;0;5000;" can be replaced to put
    // letters there.
    const QString good = *df::formatLine(sampleDesign(5000));
    struct Case { const char* name; QByteArray contents; };
    // The short line keeps parts 0 to 30, which is 31 parts.
    const Case cases[] = {
        {"short line", good.section(';', 0, 30).toUtf8() + "\r\n"},
        {"letters where a number stands", QString(good).replace("0;0;5000;", "0;0;wide;").toUtf8() + "\r\n"},
        {"empty file", ""},
        {"one part too many", good.toUtf8() + ";extra\r\n"},
        {"a comma in the last line", good.toUtf8() + ",5\r\n"},
    };
    const auto before = accounts::loadDesign(designed);
    for (const auto& c : cases) {
        // Each bad file goes to an account with a design and to one without. The first must keep
        // its design, and the second must get neither a design nor a settings row.
        for (qint64 acc : {designed, bare}) {
            pvtest::dialogs().clear();
            frmAccount& w = openExisting(acc);
            importFile(w, file("bad.chq", c.contents));
            EXPECT_TRUE(pvtest::dialogs().lastText().startsWith("Please select a valid chq file")) << c.name;
            Forms::unload<frmAccount>();
        }
        EXPECT_EQ(accounts::loadDesign(designed), before) << c.name;
        EXPECT_FALSE(accounts::loadDesign(bare)) << c.name;
        EXPECT_EQ(count("tblBankSettings", "AccAutokey = ?", {bare}), 0) << c.name;
    }
}

// On an unsaved account, Export says "No design found", while Import and Escape both ask to save
// first. A saved account with no design says "Design not found" on Export.
TEST_F(AccountWindowTest, DesignButtonsNeedASavedAccountWithADesign)
{
    frmAccount& w = openNew();
    w.Command3->click();
    w.Command4->click();
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_Escape);   // presses "&Import"
    EXPECT_EQ(pvtest::dialogs().texts(), (QStringList{"No design found", "First save a Bank Account and Try again",
                                                       "First save a Bank Account and Try again"}));
    Forms::unload<frmAccount>();

    const qint64 acc = account(1, "ABC", "1");
    frmAccount& e = openExisting(acc);
    pvtest::dialogs().clear();
    e.Command3->click();
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Design not found"});

    // Cancelled dialogs do nothing; "No" stores nothing but shows the path.
    giveDesign(acc, sampleDesign());
    pvtest::dialogs().clear();
    // Empty paths stand for cancelled file dialogs; neither button then shows a message.
    pvtest::dialogs().files = {QString(), QString()};
    e.Command3->click();
    e.Command4->click();
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
    const QString other = file("other.chq", (*df::formatLine(sampleDesign(1)) + "\r\n").toUtf8());
    pvtest::dialogs().files = {other};
    pvtest::dialogs().answers = {dlg::Answer::No};
    e.Command4->click();
    // With "No", the path is shown but the design keeps 7200 in its first column, not the file's
    // 1.
    EXPECT_EQ(e.lblpath->text(), other);
    EXPECT_EQ((*accounts::loadDesign(acc))[0].toDouble(), 7200);

    // A file that cannot be written or read is reported.
    pvtest::dialogs().clear();
    // Neither path is created: the export cannot write into a missing folder, and the import
    // cannot read a file that does not exist. Each gives a non-empty message.
    pvtest::dialogs().files = {file("no/such/folder/x.chq"), file("missing.chq")};
    e.Command3->click();
    e.Command4->click();
    ASSERT_EQ(pvtest::dialogs().messages.size(), 2);
    EXPECT_FALSE(pvtest::dialogs().messages[0].text.isEmpty());
    EXPECT_FALSE(pvtest::dialogs().messages[1].text.isEmpty());
}

// The cases run in order on one account. The fourth adds the design, so the fifth reports "Design
// Updated". The upper-case .CHQ name is taken as a design file, while a .txt file is passed over
// with no message.
TEST_F(AccountWindowTest, PasteImportsADesignFileCopiedToTheClipboard)
{
    const qint64 acc = account(1, "ABC", "1");
    const QString chq = file("COPIED.CHQ", (*df::formatLine(sampleDesign(4321)) + "\r\n").toUtf8());
    const QString txt = file("notes.txt", "text");
    auto copy = [](const QStringList& paths, const QString& text = {}) {
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        if (!urls.isEmpty())
            data->setUrls(urls);
        if (!text.isEmpty())
            data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    struct Case { const char* name; QStringList files; QString text; bool saved; QStringList messages; };
    const Case cases[] = {
        {"text instead of files", {}, "0;0;1", true, {"No Files selected to Import"}},
        {"a file of another type", {txt}, {}, true, {}},
        {"a design file, new account", {chq}, {}, false, {"First save a Bank Account and Try again"}},
        {"a design file", {chq}, {}, true, {"Do you want to import this design?", "Design Added"}},
        {"several files, the last a design file", {txt, chq}, {}, true,
         {"Do you want to import this design?", "Design Updated"}},
    };
    for (const auto& c : cases) {
        pvtest::dialogs().clear();
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        frmAccount& w = c.saved ? openExisting(acc) : openNew();
        copy(c.files, c.text);
        w.Command5->click();
        EXPECT_EQ(pvtest::dialogs().texts(), c.messages) << c.name;
        // The path label is checked only where the import went ahead and was answered.
        if (c.messages.size() == 2) {
            EXPECT_EQ(w.lblpath->text(), chq) << c.name;
        }
        Forms::unload<frmAccount>();
    }
    EXPECT_EQ((*accounts::loadDesign(acc))[0].toDouble(), 4321);
}

// A write that commits by itself (an account or a payee added), cut after
// the server took it, with its answer lost: the server carried it out, so
// the window says that whether it was is not known (never that it was not
// carried out, nor its own "could not be saved"), and the row is there once.
TEST_F(AccountWindowTest, AnAdditionCutAfterTheServerTookItIsSaidNotKnownAndIsStoredOnce)
{
    // The relay holds back a server's answer, which a local database has no use for.
    if (con().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    const struct {
        const char* name;
        QByteArray silentAfter;   // the statement's own value, sent with it
        // The statement after which the relay falls silent is found by this value in it. The
        // payee's name is sent first with the look for a repeat, so the insert is its second
        // appearance.
        int nth;                  // the payee's name goes with the look for a repeat first
        std::function<void()> road;
        QString table, where, value;
    } cases[] = {
        {"a bank account", "ACC-CUT-7", 1,
         [] {
             frmAccount& w = form<frmAccount>();
             w.showModeless();
             // Down in the empty company box picks its first company.
             QTest::keyClick(pvtest::focusOn(w.cmbComp), Qt::Key_Down);
             pvtest::typeInto(w.txtBcode, "CUT");
             pvtest::typeInto(w.txtBankName, "Cut Bank");
             pvtest::typeInto(w.txtAccNo, "ACC-CUT-7");
             pvtest::click(w.Command2);
         },
         "tblAccount", "AccNo = ?", "ACC-CUT-7"},
        {"a payee", "Payee Cut Short", 2,
         [] {
             frmPartyLst& list = form<frmPartyLst>();
             list.showModeless();
             list.Form_Activate();
             pvtest::click(list.Command3);
             frmAddParty& editor = form<frmAddParty>();
             pvtest::typeInto(editor.txtParty, "Payee Cut Short");
             pvtest::click(editor.Command2);
         },
         "tblPartyName", "partyname = ?", "Payee Cut Short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held in an optional so the relay can be torn down before the main connection is opened
        // again.
        std::optional<pvtest::ThroughRelay> relay;
        relay.emplace();
        relay->relay().freezeAfter(c.silentAfter, c.nth);
        pvtest::dialogs().clear();
        c.road();
        EXPECT_TRUE(relay->relay().frozen());
        // gaveUp is false when the program ended the wait itself and not the relay.
        EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        const QStringList texts = pvtest::dialogs().texts();
        // Exactly one message, and it must be the commit-unknown text, not the window's own
        // failure text.
        ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        EXPECT_EQ(texts[0], con().commitUnknownText());
        Forms::unloadAll();
        relay.reset();
        // Reopened after the cut so the count reads what the server actually stored: one row, not
        // none or two.
        ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
        EXPECT_EQ(count(c.table, c.where, {c.value}), 1) << "carried out once";
    }
}
