// The settings dialog driven offscreen beside a cheque window on a fresh
// database: what it shows, what "Save" writes (and only that), the account
// it writes to, the first-start road, the logo and cheque picture, the
// values stored at once, and the failures it reports.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QTextLayout>

#include "chequewindow/frmMain.h"
#include "chequewindow/settingkeys.h"
#include "core/controlhelpers.h"
#include "core/helpers.h"
#include "data/chequeimage.h"
#include "designs/accountpictures.h"
#include "designs/frmOrientHelp.h"
#include "designs/frmSettings.h"
#include "designs_fixture.h"
#include "pdfcheck.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "printing/frmPrevew.h"
#include "scripted_dialogs.h"
#include "throughrelay.h"
#include "userinput.h"

using namespace pv;
using dstest::readFile;
using dstest::writeFile;
using pv::dlg::Answer;
namespace keys = pv::cheque::keys;

namespace {

using Row = QMap<QString, QString>;              // column -> value as text
using Table = QMap<qint64, Row>;                 // row key -> row
using Store = QMap<QString, QString>;            // "app|section|key" (lower case) -> value

// Delivers every pending DeferredDelete event, so a form that a click scheduled with deleteLater
// is destroyed before the test asks whether it is still loaded; without it a closed dialog would
// linger until the event loop runs.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Fixture over the designs database: SetUp looks up the keys of two accounts and makes GULF-0012
// the cheque window's starting account, and the static helpers drive the settings dialog and read
// back tblBankSettings, tblBankDetails and the ini files so that each test can compare before and
// after.
class SettingsDialogTest : public dstest::DesignsTest {
protected:
    void SetUp() override
    {
        DesignsTest::SetUp();
        // If the base fixture failed fatally, the account lookups below are not run against a
        // half-built database.
        if (HasFatalFailure())
            return;
        // gulf and other hold the keys that account() gives for the two account numbers; the tests
        // use them as AccAutokey values.
        gulf = account("GULF-0012");
        other = account("BANK-0099");
        // The cheque window starts on the first account of its bank menu.
        keys::companyAccount(1).write("GULF-0012");
    }

    frmMain& chequeWindow()
    {
        // The window starts on GULF-0012 only because SetUp wrote that account as the first
        // company account; the check catches a start on any other account before a test edits the
        // wrong row.
        frmMain& w = form<frmMain>();
        EXPECT_EQ(w.Label6->text(), "GULF-0012");
        return w;
    }

    static void select(frmMain& w, const QString& label)
    {
        // Entries whose key is below 2 are passed over; only entries from key 2 upward are matched
        // by their text. The first entry with the label is clicked, so duplicate labels resolve to
        // the lowest key.
        for (auto it = w.bankname.begin(); it != w.bankname.end(); ++it) {
            if (it.key() >= 2 && it.value()->text() == label) {
                w.bankname_Click(it.key());
                // An ASSERT inside a void helper returns from select only, not from the test; the
                // failure is still recorded.
                ASSERT_EQ(w.Label6->text(), label);
                return;
            }
        }
        // A non-fatal failure, so the test goes on and its later checks report what the missing
        // switch caused.
        ADD_FAILURE() << "no bank menu entry " << label.toStdString();
    }

    static frmSettings& open()
    {
        // The dialog is opened through the same entry point the program uses. Form_Activate is
        // then called directly so the boxes fill as they would on activation; the first test shows
        // that each activation rereads the installation's values.
        designs::openSettings(nullptr);
        frmSettings& d = form<frmSettings>();
        d.Form_Activate();
        return d;
    }

    static void save(frmSettings& d)
    {
        // Command1 is "Save". A successful save closes the dialog, and the flush lets
        // dialogLoaded() see that; on a failure the dialog stays loaded.
        d.Command1->click();
        flushDeletes();
    }

    static void closeDialog(frmSettings& d)
    {
        // Command2 is "Close", which leaves the row and the ini files as they were apart from the
        // options that are stored at once.
        d.Command2->click();
        flushDeletes();
    }

    static bool dialogLoaded() { return Forms::isLoaded<frmSettings>(); }

    static Table settingsRows()
    {
        Table t;
        db::RecordSet rs(con());
        // The table is read in BSAutokey order, and each row is keyed by the value of its first
        // column.
        EXPECT_TRUE(rs.open("SELECT * FROM tblBankSettings ORDER BY BSAutokey"));
        for (; !rs.eof(); rs.moveNext()) {
            Row r;
            for (int i = 0; i < rs.fieldCount(); ++i)
                r[rs.fieldName(i).toLower()] = rs.field(i).isNull() ? "<null>" : rs.text(i);
            t[rs.integer(0)] = r;
        }
        return t;
    }

    static qint64 settingsKey(qint64 acc)
    {
        // Account key 0 finds the default row that the first-start road edits.
        return db::scalar(con(), "SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ?", {acc}).toLongLong();
    }

    static void setRow(qint64 acc, const db::Values& values)
    {
        // Only the named columns of the account's row change; the assertion stops the calling
        // helper if the update fails.
        ASSERT_TRUE(db::update(con(), "tblBankSettings", values, "AccAutokey = ?", {acc}));
    }

    static QString column(qint64 acc, const QString& name)
    {
        // The name is lower-cased to match settingsRows, so "decName" works as well as "decname".
        // A missing row or column gives an empty string, because QMap::value returns a default for
        // an absent key.
        return settingsRows().value(settingsKey(acc)).value(name.toLower());
    }

    static QString pictureFlag(qint64 acc)
    {
        // The tests find this column holding "Yes", "No" or the path of a picture file that the
        // design names.
        return db::scalar(con(), "SELECT picture FROM tblBankDetails WHERE AccAutokey = ?", {acc}).toString();
    }

    // Every value of the settings store.
    static Store store()
    {
        // Each *.ini directly under the settings root is parsed line by line. The application is
        // the file's base name and a bracketed line sets the section; a key=value line splits at
        // its first '=', so "Printer=a=b" in [Settings] of Quelvar.ini gives
        // "quelvar|settings|printer" -> "a=b". Keys are lower-cased and values keep their case.
        Store s;
        QDirIterator files(settings::root(), {"*.ini"}, QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString app = QFileInfo(file).completeBaseName().toLower();
            QString section;
            for (const QString& line : QString::fromUtf8(readFile(file)).split('\n')) {
                if (line.startsWith('[') && line.endsWith(']'))
                    section = line.mid(1, line.size() - 2).toLower();
                else if (line.contains('='))
                    s[app + '|' + section + '|' + line.section('=', 0, 0).toLower()] = line.section('=', 1);
            }
        }
        return s;
    }

    static Store changes(const Store& before, const Store& after)
    {
        // Only keys that are new or have a new value are returned; a key that disappeared is
        // reported as a test failure rather than returned, so comparing the result with an exact
        // map checks writes and removals together.
        Store changed;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()) || before.value(it.key()) != it.value())
                changed[it.key()] = it.value();
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_TRUE(after.contains(it.key())) << "removed: " << it.key().toStdString();
        return changed;
    }

    static QString picture(const QString& name, QColor colour, const char* format = "JPG")
    {
        // A 64 x 32 image of one colour is saved in the test's temporary folder, and its path is
        // returned; a failed save is a non-fatal failure.
        const QString path = QDir(pvtest::tempDir()).filePath(name);
        QImage img(64, 32, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }

    // Both keys stay 0 until SetUp runs.
    qint64 gulf = 0;
    qint64 other = 0;
};

} // namespace

TEST_F(SettingsDialogTest, ShowsTheStoredValuesOfTheChequeWindowsAccount)
{
    // The row's printer and symbol differ from the installation's printer and block symbol written
    // below, so the checks can tell which of the two sources each box shows.
    setRow(gulf, {{"fontName", "Tahoma"}, {"fontStyle", "Italic"}, {"printer", "Old printer"}, {"decName", "Cents"},
                  {"logo", "Yes"}, {"align", "Right"}, {"lng", "A"}, {"ar", "1000"}, {"arr", "3"},
                  {"symbol", "$"}, {"curname", "USD"}, {"block", "1"}, {"ar1", QString::fromUtf8(" دينار ")},
                  {"Ar2", QString::fromUtf8(" فلس")}});
    // A picture flag of "Yes" is what txtImg shows further down.
    ASSERT_TRUE(db::update(con(), "tblBankDetails", {{"picture", "Yes"}}, "AccAutokey = ?", {gulf}));
    keys::payeeTwoLines(gulf).write("1");
    keys::payeeLineHeight(gulf).write("240");
    keys::printer().write("Cheques");
    keys::printer1().write("Vouchers");
    keys::blockSymbol().write("*");
    keys::orientation().write("Landscape");
    keys::bar().write("Horizontal");
    keys::caps().write("1");
    keys::custom().write("1");
    keys::askPrinter().write("1");
    // The "Show img" value is what checks Check6.
    setRegValue("Quelvar", "Show", "img", "1");

    chequeWindow();
    frmSettings& d = open();
    EXPECT_EQ(d.windowTitle(), "Settings");
    EXPECT_EQ(d.accountKey(), gulf);
    EXPECT_EQ(d.lblRef->text(), QString::number(gulf));
    EXPECT_EQ(d.cmbFont->currentText(), "Tahoma");
    EXPECT_EQ(d.cmbSize->currentText(), "Italic");
    EXPECT_EQ(d.cmbPrinter->currentText(), "Cheques");   // the installation's, not the row's
    EXPECT_EQ(d.cmbPrinter1->currentText(), "Vouchers");
    EXPECT_EQ(d.cmbDec->currentText(), "Cents");
    EXPECT_EQ(d.txtLogo->text(), "Yes");
    EXPECT_EQ(d.cmbAlign->currentText(), "Right");
    EXPECT_EQ(d.Label13->text(), "    123  00");
    EXPECT_FALSE(d.Line1->isHidden());
    // A row with lng "A" opens with Option2 checked.
    EXPECT_TRUE(d.Option2->isChecked());
    EXPECT_EQ(d.cmbD->currentText(), "1000");
    EXPECT_EQ(d.txtAr2->text(), "3");
    EXPECT_EQ(d.txtCurr->text(), "USD");
    EXPECT_EQ(d.txtSymb->text(), "*");   // the installation's block symbol replaces the row's
    EXPECT_TRUE(d.Check1->isChecked());
    EXPECT_EQ(d.txtACurr->currentText(), QString::fromUtf8(" دينار "));
    EXPECT_EQ(d.txtADec->currentText(), QString::fromUtf8(" فلس"));
    EXPECT_TRUE(d.chk2Line->isChecked());
    EXPECT_EQ(d.txtHeight->text(), "240");
    EXPECT_EQ(d.txtImg->text(), "Yes");
    EXPECT_EQ(d.cmbOrient->currentText(), "Landscape");
    EXPECT_EQ(d.cmbBar->currentText(), "Horizontal");
    EXPECT_TRUE(d.chkCap->isChecked());
    EXPECT_TRUE(d.chkCustom->isChecked());
    EXPECT_TRUE(d.Check5->isChecked());
    EXPECT_TRUE(d.Check6->isChecked());
    // Nothing was written for the web panel, so Check3 shows its default.
    EXPECT_TRUE(d.Check3->isChecked());   // the web panel is shown unless set otherwise
    EXPECT_EQ(d.cmbDays->currentText(), "3");
    EXPECT_EQ(d.cmbTheme->currentText(), "Olive");
    EXPECT_EQ(d.meAct, -1);

    // Activations read the installation's values again and list the days once.
    keys::printer().write("Elsewhere");
    // Two more activations: the printer box picks up the changed installation value, the day list
    // keeps its 9 entries instead of growing on each activation, and the font still comes from the
    // row.
    d.Form_Activate();
    d.Form_Activate();
    EXPECT_EQ(d.cmbPrinter->currentText(), "Elsewhere");
    EXPECT_EQ(d.cmbDays->count(), 9);
    EXPECT_EQ(d.cmbFont->currentText(), "Tahoma");
}

TEST_F(SettingsDialogTest, SaveWritesExactlyTheEditedColumnsAndKeysAndReopeningShowsThem)
{
    frmMain& w = chequeWindow();
    frmSettings& d = open();
    // Snapshots of every settings row and every ini value are taken before any edit, so the checks
    // after "Save" can prove that nothing else changed.
    const Table rowsBefore = settingsRows();
    const Store storeBefore = store();

    // Editable boxes are set with setEditText, so values that are not in their lists, such as
    // "Ex-Landscape", are saved too; fixed lists use setCurrentText.
    d.cmbFont->setEditText("Courier New");
    d.cmbSize->setCurrentText("BoldItalic");
    d.cmbPrinter->setEditText(print::pdfPrinterName());
    d.cmbPrinter1->setEditText("Voucher printer");
    d.cmbOrient->setEditText("Ex-Landscape");
    d.cmbDec->setEditText("Paisa");
    d.cmbAlign->setCurrentText("Right");
    d.txtACurr->setEditText(QString::fromUtf8(" ريال"));
    d.txtADec->setEditText(QString::fromUtf8(" هللة"));
    d.cmbD->setCurrentText("1000");
    // txtAr2 is edited although it is not shown here; its text still reaches the arr column.
    d.txtAr2->setText("kept hidden");
    d.txtCurr->setText("Rupees");
    d.txtSymb->setText("$");
    d.Check1->setChecked(true);
    d.chk2Line->setChecked(true);
    d.txtHeight->setText("300");
    d.chkCap->setChecked(true);
    d.chkCustom->setChecked(true);
    d.Check5->setChecked(true);
    d.cmbBar->setCurrentText("Horizontal");
    save(d);
    EXPECT_FALSE(dialogLoaded());
    // A save that succeeds closes the dialog and shows no message; if a message was shown, its
    // text is printed.
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().lastText().toStdString();

    // Only the account's row changed, and only the columns the dialog edits.
    const Table rowsAfter = settingsRows();
    const qint64 key = settingsKey(gulf);
    // The same row keys before and after means "Save" neither added nor removed a row.
    ASSERT_EQ(rowsAfter.keys(), rowsBefore.keys());
    for (qint64 k : rowsBefore.keys()) {
        if (k != key) {
            EXPECT_EQ(rowsAfter[k], rowsBefore[k]) << "row " << k;
        }
    }
    Row expected = rowsBefore[key];
    expected["fontname"] = "Courier New";
    expected["fontstyle"] = "BoldItalic";
    expected["printer"] = print::pdfPrinterName();
    expected["decname"] = "Paisa";
    expected["align"] = "Right";
    // Option2 was not checked in this dialog, and the row ends with lng "E"; the next test shows
    // that a row loaded with "A" keeps it.
    expected["lng"] = "E";
    expected["ar"] = "1000";
    expected["arr"] = "kept hidden";
    expected["symbol"] = "$";
    expected["curname"] = "Rupees";
    expected["block"] = "1";
    expected["ar1"] = QString::fromUtf8(" ريال");
    expected["ar2"] = QString::fromUtf8(" هللة");
    EXPECT_EQ(rowsAfter[key], expected);
    // No picture was chosen, so the flag stays at the value the fresh database gives this account.
    EXPECT_EQ(pictureFlag(gulf), "No");   // the picture was not touched

    const QString g = QString::number(gulf);
    // The per-account keys use the account key as the key name, under the sections line2 and
    // height. Because changes() must equal this map exactly, writing any further ini key on "Save"
    // fails the test.
    const Store expectedKeys{
        {"quelvar|settings|custom", "1"},          {"quelvar|sec|ask", "1"},
        {"quelvar|settings|printer", print::pdfPrinterName()},
        {"quelvar|settings|printer1", "Voucher printer"},
        {"quelvar|settings|orintation", "Ex-Landscape"},
        {"quelvar|settings|blocksymbol", "$"},     {"quelvar|settings|bar", "Horizontal"},
        {"quelvar|line2|" + g, "1"},               {"quelvar|height|" + g, "300"},
        {"quelvar|settings|caps", "1"},
    };
    EXPECT_EQ(changes(storeBefore, store()), expectedKeys);

    // Reopened, the dialog shows what was saved.
    frmSettings& again = open();
    EXPECT_EQ(again.cmbFont->currentText(), "Courier New");
    EXPECT_EQ(again.cmbSize->currentText(), "BoldItalic");
    EXPECT_EQ(again.cmbPrinter->currentText(), print::pdfPrinterName());
    EXPECT_EQ(again.cmbPrinter1->currentText(), "Voucher printer");
    EXPECT_EQ(again.cmbOrient->currentText(), "Ex-Landscape");
    EXPECT_EQ(again.cmbDec->currentText(), "Paisa");
    EXPECT_EQ(again.cmbAlign->currentText(), "Right");
    EXPECT_EQ(again.cmbD->currentText(), "1000");
    EXPECT_EQ(again.txtSymb->text(), "$");
    EXPECT_EQ(again.txtCurr->text(), "Rupees");
    EXPECT_TRUE(again.Check1->isChecked());
    EXPECT_TRUE(again.chk2Line->isChecked());
    EXPECT_EQ(again.txtHeight->text(), "300");
    EXPECT_TRUE(again.chkCap->isChecked());
    EXPECT_EQ(again.cmbBar->currentText(), "Horizontal");
    closeDialog(again);

    // The cheque window takes the account's values up when it loads it again.
    select(w, "BANK-0099");
    // Switching away and back makes the window load GULF-0012 again, so the session values below
    // come from the row and keys just saved.
    select(w, "GULF-0012");
    EXPECT_EQ(session().amtSymbol, "$");
    EXPECT_EQ(session().chqDec, "1000");
    EXPECT_TRUE(session().alignRight);
    EXPECT_TRUE(session().payeeTwoLines);
    // 300 is the line height typed as txtHeight, stored under height for this account.
    EXPECT_EQ(w.lnHight, 300);
}

TEST_F(SettingsDialogTest, IndianNumberingIsKeptUnlessInternationalIsChosen)
{
    // The row starts with Indian numbering, so Option2 is checked when the dialog opens.
    setRow(gulf, {{"lng", "A"}});
    chequeWindow();
    // Saving untouched keeps "A".
    save(open());
    EXPECT_EQ(column(gulf, "lng"), "A");

    frmSettings& d = open();
    // Clicking Option1 (international) is what turns the saved value into "E".
    d.Option1->click();
    save(d);
    EXPECT_EQ(column(gulf, "lng"), "E");
}

TEST_F(SettingsDialogTest, SaveWritesTheAccountTheDialogLoaded)
{
    frmMain& w = chequeWindow();
    const Table before = settingsRows();
    frmSettings& d = open();
    d.cmbDec->setEditText("Halala");
    d.chk2Line->setChecked(true);

    // The cheque window moves to another account while the dialog is open;
    // opening the dialog again only brings it forward.
    select(w, "BANK-0099");
    // A second open returns the same dialog instance, still bound to gulf, with the unsaved edits
    // still in its boxes.
    designs::openSettings(nullptr);
    EXPECT_EQ(&form<frmSettings>(), &d);
    EXPECT_EQ(d.accountKey(), gulf);
    EXPECT_EQ(d.cmbDec->currentText(), "Halala");
    save(d);

    EXPECT_EQ(column(gulf, "decName"), "Halala");
    // The other account's row is compared with the snapshot taken before the dialog opened.
    EXPECT_EQ(settingsRows()[settingsKey(other)], before[settingsKey(other)]);
    EXPECT_EQ(keys::payeeTwoLines(gulf).read(), "1");
    // No payee-lines key was written for the account the window switched to.
    EXPECT_EQ(settings::getSetting("Quelvar", "line2", QString::number(other), "<none>"), "<none>");
}

TEST_F(SettingsDialogTest, FirstStartEditsTheDefaultRow)
{
    chequeWindow();
    const Table before = settingsRows();

    // With a printer already stored, the first-start road opens nothing and returns false.
    keys::printer().write("Cheques");
    EXPECT_FALSE(designs::openSettingsAtFirstStart(nullptr));
    EXPECT_FALSE(dialogLoaded());

    // An empty printer value makes it open the dialog and return true.
    keys::printer().write("");
    ASSERT_TRUE(designs::openSettingsAtFirstStart(nullptr));
    frmSettings& d = form<frmSettings>();
    d.Form_Activate();
    // Account key 0 is the default row: no reference is shown, and the boxes show that row's
    // delivered values.
    EXPECT_EQ(d.accountKey(), 0);
    EXPECT_EQ(d.lblRef->text(), "");
    EXPECT_EQ(d.cmbFont->currentText(), "Arial");   // the default row as delivered
    EXPECT_EQ(d.cmbSize->currentText(), "Bold");
    EXPECT_EQ(d.txtHeight->text(), "15");
    EXPECT_EQ(d.cmbOrient->currentText(), "Portrait");

    // Without an account there is no cheque picture to choose.
    d.FrameCommand4->click();
    EXPECT_EQ(pvtest::dialogs().lastText(), "Select a cheque first");

    // A line height typed in digits of another script is the number it
    // names, not the 15 put in place of what is no number.
    d.txtHeight->setFocus();
    // The digits are typed one by one and the Tab leaves the box, so its lost-focus handling turns
    // them into "250" and does not put 15 in their place.
    pvtest::typeInto(d.txtHeight, QString::fromUtf16(u"٢٥٠"));
    QTest::keyClick(d.txtHeight, Qt::Key_Tab);
    EXPECT_EQ(d.txtHeight->text(), "250");
    d.cmbPrinter->setEditText(print::pdfPrinterName());
    d.cmbDec->setEditText("Dirhams");
    d.chk2Line->setChecked(true);
    // The height that is finally saved is 200, so the 250 above only checks the conversion.
    d.txtHeight->setText("200");
    save(d);

    // Every row other than the default one must equal the snapshot.
    const qint64 defaultRow = settingsKey(0);
    EXPECT_EQ(column(0, "decName"), "Dirhams");
    EXPECT_EQ(column(0, "printer"), print::pdfPrinterName());
    for (qint64 k : before.keys()) {
        if (k != defaultRow) {
            EXPECT_EQ(settingsRows()[k], before[k]) << "row " << k;
        }
    }
    EXPECT_EQ(keys::printer().read(), print::pdfPrinterName());
    // The default row's ini keys use 0 as their key, and the check below shows that none was
    // written under gulf.
    EXPECT_EQ(keys::payeeTwoLines(0).read(), "1");
    EXPECT_EQ(keys::payeeLineHeight(0).read(), "200");
    EXPECT_EQ(settings::getSetting("Quelvar", "line2", QString::number(gulf), "<none>"), "<none>");
}

TEST_F(SettingsDialogTest, LogoIsCopiedOnSaveAndTheFlagChangesOnlyWithTheLogo)
{
    frmMain& w = chequeWindow();
    const QString chosen = picture("company logo.png", Qt::red, "PNG");
    // The logo folder must not exist yet, so the test proves that "Save" creates it.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(logoFile(gulf)).absolutePath()));

    // A saved logo lands in the (created) logo folder and the cheque window shows it.
    frmSettings& d = open();
    // The scripted file dialog answers the next file prompt with the queued path; FrameCommand3
    // chooses the logo.
    pvtest::dialogs().files.push_back(chosen);
    d.FrameCommand3->click();
    EXPECT_EQ(d.txtLogo->text(), chosen);
    save(d);
    EXPECT_EQ(column(gulf, "logo"), "Yes");
    EXPECT_EQ(readFile(logoFile(gulf)), readFile(chosen));
    select(w, "GULF-0012");
    // Loading the account again makes the window read the copied logo.
    EXPECT_FALSE(w.Logo->pixmap().isNull());

    struct Case {
        const char* what;
        std::function<void(frmSettings&)> edit;
        bool saved;
        const char* logo;
    };
    // Each case opens a fresh dialog on the state the case before it left: Del followed by Close
    // keeps "Yes", Del followed by Save stores "No", and saving untouched afterwards keeps "No".
    const Case cases[] = {
        {"saved untouched", [](frmSettings&) {}, true, "Yes"},
        {"Del, then Close", [](frmSettings& s) { QTest::keyClick(s.txtLogo, Qt::Key_Delete); }, false, "Yes"},
        {"Del, then Save", [](frmSettings& s) { QTest::keyClick(s.txtLogo, Qt::Key_Delete); }, true, "No"},
        {"saved untouched again", [](frmSettings&) {}, true, "No"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmSettings& s = open();
        c.edit(s);
        if (c.saved)
            save(s);
        else
            closeDialog(s);
        EXPECT_EQ(column(gulf, "logo"), c.logo);
        // Clearing the logo leaves its copy in the folder.
        EXPECT_EQ(readFile(logoFile(gulf)), readFile(chosen));
    }
    // None of the cases showed a message.
    EXPECT_EQ(pvtest::dialogs().messages.size(), 0);

    // A file that is not a picture is refused; cancelling changes nothing.
    frmSettings& s = open();
    const QString text = QDir(pvtest::tempDir()).filePath("notes.jpg");
    writeFile(text, "not a picture");
    pvtest::dialogs().files.push_back(text);
    s.FrameCommand3->click();
    // A file that does not hold a picture is refused with a message that begins with lbl3's text.
    EXPECT_TRUE(pvtest::dialogs().lastText().startsWith(s.lbl3->text()));
    // An empty path stands for a cancelled file dialog; the box keeps the row's "No".
    pvtest::dialogs().files.push_back(QString());
    s.FrameCommand3->click();
    EXPECT_EQ(s.txtLogo->text(), "No");
}

TEST_F(SettingsDialogTest, ChequePictureIsStoredAtOnceAndPaintedBehindTheFields)
{
    frmMain& w = chequeWindow();
    const QString first = picture("first.jpg", Qt::green);
    // The second picture is a lossless BMP, so the exact colour check on the painted picture below
    // holds.
    const QString second = picture("second.bmp", Qt::blue, "BMP");

    frmSettings& d = open();
    // An empty path is a cancelled choice and stores nothing.
    pvtest::dialogs().files.push_back(QString());   // cancelled
    d.FrameCommand4->click();
    EXPECT_EQ(pictureRows(gulf), 0);
    // Choosing twice leaves a single row holding the last picture; the other account has none.
    for (const QString& file : {first, second}) {
        pvtest::dialogs().files.push_back(file);
        d.FrameCommand4->click();
    }
    EXPECT_EQ(pictureRows(gulf), 1);
    EXPECT_EQ(chequeImageBytes(gulf), readFile(second));
    EXPECT_EQ(pictureRows(other), 0);

    // Ticking the box takes effect at once, in both the session and the ini value, before any
    // "Save".
    d.Check6->setChecked(true);   // "Show Image"
    EXPECT_TRUE(session().showChequeImage);
    EXPECT_EQ(getRegValue("Quelvar", "Show", "img", "0"), "1");
    // Closing without "Save" keeps the stored picture, while the design's flag stays "No".
    closeDialog(d);                // stored without "Save"
    EXPECT_EQ(chequeImageBytes(gulf), readFile(second));
    EXPECT_EQ(pictureFlag(gulf), "No");

    select(w, "GULF-0012");
    ASSERT_FALSE(w.Image7->pixmap().isNull());
    // The pixel at (5, 5) lies inside the picture, so it must be exactly the colour of the second
    // file.
    EXPECT_EQ(w.Image7->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));

    // A later "Save" leaves the flag; one after choosing a picture marks
    // the design as having it.
    save(open());
    EXPECT_EQ(pictureFlag(gulf), "No");
    frmSettings& again = open();
    pvtest::dialogs().files.push_back(first);
    again.FrameCommand4->click();
    save(again);
    EXPECT_EQ(pictureFlag(gulf), "Yes");
    EXPECT_EQ(chequeImageBytes(gulf), readFile(first));
    EXPECT_EQ(pvtest::dialogs().messages.size(), 0);
}

TEST_F(SettingsDialogTest, DelOnThePictureAsksBeforeItRemovesIt)
{
    chequeWindow();
    ASSERT_TRUE(designs::storeChequePicture(gulf, "first"));
    // A second row for gulf goes straight into tblimg of the picture database, so removal must
    // take every one of the account's rows.
    ASSERT_TRUE(db::insert(db::imgCon(), "tblimg", {{"bankautokey", gulf}, {"imgdata", QByteArray("older")}}).isValid());
    ASSERT_TRUE(designs::storeChequePicture(other, "other"));
    ASSERT_TRUE(db::update(con(), "tblBankDetails", {{"picture", "Yes"}}, "AccAutokey = ?", {gulf}));

    save(open());   // untouched, the picture keeps its flag
    EXPECT_EQ(pictureFlag(gulf), "Yes");

    frmSettings& d = open();
    // Answering "No" to the question asked with lbl1's text leaves both rows and the box as they
    // were.
    pvtest::dialogs().answers.push_back(Answer::No);
    QTest::keyClick(d.txtImg, Qt::Key_Delete);
    EXPECT_EQ(pvtest::dialogs().lastText(), d.lbl1->text());
    EXPECT_EQ(pictureRows(gulf), 2);
    EXPECT_EQ(d.txtImg->text(), "Yes");

    pvtest::dialogs().answers.push_back(Answer::Yes);
    // Answering "Yes" removes both of gulf's rows, keeps the other account's row, and the box
    // shows "None".
    QTest::keyClick(d.txtImg, Qt::Key_Delete);
    EXPECT_EQ(pictureRows(gulf), 0);
    EXPECT_EQ(pictureRows(other), 1);
    EXPECT_EQ(d.txtImg->text(), "None");
    // The design's flag changes only on the following "Save".
    EXPECT_EQ(pictureFlag(gulf), "Yes");   // the flag follows on "Save"
    save(d);
    EXPECT_EQ(pictureFlag(gulf), "No");
}

// Another program's database copied over the pictures file in place while
// the program runs (the counts in its header as the pictures file's were,
// or others): choosing a picture and removing one say so naming the file,
// write nothing into it, and "Save" marks no picture; the pictures file
// put back, a picture chosen is stored.
TEST_F(SettingsDialogTest, APicturesFileAnotherProgramCopiedOverIsNamedAndNeverWrittenTo)
{
    chequeWindow();
    ASSERT_TRUE(designs::storeChequePicture(gulf, "first"));
    // The path of the picture database, whose bytes the loop replaces and restores.
    const QString file = db::imgCon().connInfo().database;
    const QString chosen = picture("leaf.jpg", Qt::green);
    // The foreign database is copied over twice: once with header counts equal to the pictures
    // file's and once with different ones.
    for (const bool sameCounts : {true, false}) {
        SCOPED_TRACE(sameCounts ? "the same counts" : "other counts");
        // Our file's bytes are kept so they can be written back after the failures are checked.
        const QByteArray ours = readFile(file);
        ASSERT_NO_FATAL_FAILURE(dstest::copyAnotherProgramsDatabaseOver(file, sameCounts));
        const QByteArray theirs = readFile(file);

        frmSettings& d = open();
        // The log of shown messages is cleared, so the three texts below come only from this
        // dialog.
        pvtest::dialogs().clear();
        pvtest::dialogs().files.push_back(chosen);
        d.FrameCommand4->click();
        // "Yes" is queued for the removal question, so removal is attempted and fails on the
        // foreign file.
        pvtest::dialogs().answers.push_back(Answer::Yes);
        QTest::keyClick(d.txtImg, Qt::Key_Delete);
        const QStringList said = pvtest::dialogs().texts();
        // Three messages are expected: the failed choice (lbl4), the removal question (lbl1) and
        // the failed removal (lbl5), in that order.
        ASSERT_EQ(said.size(), 3) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].startsWith(d.lbl4->text() + "\n")) << said[0].toStdString();
        EXPECT_EQ(said[1], d.lbl1->text());
        EXPECT_TRUE(said[2].startsWith(d.lbl5->text() + "\n")) << said[2].toStdString();
        for (const QString& text : {said[0], said[2]}) {
            EXPECT_TRUE(text.contains(file + " is not a database of this program: it has no table tblimg"))
                << text.toStdString();
            EXPECT_TRUE(text.contains("Nothing was written to it.")) << text.toStdString();
        }
        save(d);
        // The failed choice must not mark a picture, and the foreign file's bytes must be
        // unchanged.
        EXPECT_EQ(pictureFlag(gulf), "No") << "no picture marked";
        EXPECT_EQ(readFile(file), theirs) << "nothing written into the other program's database";

        // With our file back, a choice followed by "Save" stores the picture, sets the flag and
        // shows nothing.
        writeFile(file, ours);
        frmSettings& again = open();
        pvtest::dialogs().clear();
        pvtest::dialogs().files.push_back(chosen);
        again.FrameCommand4->click();
        save(again);
        EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
        EXPECT_EQ(chequeImageBytes(gulf), readFile(chosen));
        EXPECT_EQ(pictureFlag(gulf), "Yes");
        // Flag and picture are reset to how they stood before the loop, so the second pass starts
        // from the same state.
        ASSERT_TRUE(db::update(con(), "tblBankDetails", {{"picture", "No"}}, "AccAutokey = ?", {gulf}));
        ASSERT_TRUE(designs::storeChequePicture(gulf, "first"));
    }
}

TEST_F(SettingsDialogTest, ADesignThatNamesItsPictureFileGetsACopy)
{
    const QString named = picture("scanned leaf.jpg", Qt::gray);
    // The flag holds a file path instead of "Yes" or "No"; the dialog shows that path.
    ASSERT_TRUE(db::update(con(), "tblBankDetails", {{"picture", named}}, "AccAutokey = ?", {gulf}));
    chequeWindow();
    frmSettings& d = open();
    EXPECT_EQ(d.txtImg->text(), named);
    // Saving copies the named file and turns the flag into "Yes".
    save(d);
    EXPECT_EQ(pictureFlag(gulf), "Yes");
    EXPECT_EQ(readFile(designs::chequePictureCopy(gulf)), readFile(named));
}

TEST_F(SettingsDialogTest, APictureFileTheDesignNamesThatIsGoneIsReportedOnceAndSaveCloses)
{
    const QString named = picture("scanned leaf.jpg", Qt::gray);
    ASSERT_TRUE(db::update(con(), "tblBankDetails", {{"picture", named}}, "AccAutokey = ?", {gulf}));
    // The file the design names is removed before the dialog opens.
    ASSERT_TRUE(QFile::remove(named));
    chequeWindow();
    frmSettings& d = open();
    d.cmbDec->setEditText("Cents");
    const QString notice = d.lbl7->text();
    // Only one message is shown, it begins with lbl7's text and names the file; the other edits
    // are saved and the dialog closes. The flag still holds the path.
    save(d);
    EXPECT_FALSE(dialogLoaded());
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_TRUE(pvtest::dialogs().lastText().startsWith(notice));
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("scanned leaf.jpg"));
    EXPECT_EQ(column(gulf, "decName"), "Cents");
    EXPECT_EQ(pictureFlag(gulf), named);   // the design still names its file
}

TEST_F(SettingsDialogTest, FailuresOfSaveAreShownAndTheDialogStays)
{
    chequeWindow();
    const QString chosen = picture("logo.jpg", Qt::red);
    setRow(gulf, {{"logo", "No"}});

    // The chosen logo is gone by the time of "Save": the account keeps its
    // flag, the rest is saved, and the failure is shown.
    frmSettings& d = open();
    pvtest::dialogs().files.push_back(chosen);
    d.FrameCommand3->click();
    d.cmbDec->setEditText("Cents");
    // The chosen logo is removed between the choice and "Save".
    ASSERT_TRUE(QFile::remove(chosen));
    save(d);
    // The dialog stays open with a message that begins with lbl2 and names the file; decName is
    // saved anyway, the logo flag stays "No" and no copy exists.
    ASSERT_TRUE(dialogLoaded());
    EXPECT_TRUE(pvtest::dialogs().lastText().startsWith(d.lbl2->text()));
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("logo.jpg"));
    EXPECT_EQ(column(gulf, "logo"), "No");
    EXPECT_EQ(column(gulf, "decName"), "Cents");
    EXPECT_FALSE(QFileInfo::exists(logoFile(gulf)));

    // A database that went away: nothing is reported saved.
    db::mainCon().close();
    d.cmbDec->setEditText("Fils");
    pvtest::dialogs().clear();
    save(d);
    ASSERT_TRUE(dialogLoaded());
    ASSERT_EQ(pvtest::dialogs().messages.size(), 1);
    EXPECT_TRUE(pvtest::dialogs().lastText().startsWith(d.lbl2->text()));
}

// Save on a server gone away (its session ended) or gone silent as the
// settings' row is written: said in words, neither the driver's text nor
// the statement, and the dialog stays with what was typed.
TEST_F(SettingsDialogTest, ASaveOnALostServerIsSaidInWordsWithoutTheDriversTextOrTheStatement)
{
    // The lost-server path needs a Postgres server; other engines skip the test.
    if (con().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "only a server can go away";
    const pvtest::AskedSoon soon;
    chequeWindow();
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "stopped");
        // The relay is placed between program and server only in the silent case.
        std::optional<pvtest::ThroughRelay> relay;
        if (silent)
            relay.emplace();
        frmSettings& d = open();
        pvtest::typeInto(d.cmbDec, "Halalas");
        if (silent) {
            // In the silent case the relay freezes on the settings' UPDATE, so the server goes
            // quiet as the row is written.
            relay->relay().freezeOn("UPDATE tblBankSettings");
        } else {
            // In the stopped case a second connection ends the test connection's server session
            // with pg_terminate_backend, given the pid from pg_backend_pid.
            db::Connection admin(QStringLiteral("pvTestTerminator"));
            ASSERT_TRUE(admin.open(con().connInfo())) << admin.lastError().toStdString();
            ASSERT_TRUE(db::scalar(admin, "SELECT pg_terminate_backend(?)", {db::scalar(con(), "SELECT pg_backend_pid()")})
                            .toBool());
        }
        pvtest::dialogs().clear();
        save(d);
        ASSERT_TRUE(dialogLoaded());
        // If the relay gave up, the test's own patience ended the wait, not the program.
        EXPECT_FALSE(relay && relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        const QStringList texts = pvtest::dialogs().texts();
        ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        // The message is exactly lbl2's text, a newline and the connection's lost-server text;
        // none of the raw fragments listed below may appear in it.
        EXPECT_EQ(texts[0], d.lbl2->text() + "\n" + con().lostServerText());
        for (const char* raw : {"UPDATE", "tblBankSettings", "QPSQL", "server closed", "terminating", "["})
            EXPECT_FALSE(texts[0].contains(QLatin1String(raw))) << raw << " in: " << texts[0].toStdString();
        // The dialog is unloaded and the relay dropped before the main connection is reopened to
        // read back the row.
        Forms::unload<frmSettings>();
        relay.reset();
        ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
        // The row still holds its earlier decName rather than the "Halalas" that was typed.
        EXPECT_EQ(column(gulf, "decName"), "Fils") << "nothing saved";
    }
}

// Escape in the open theme list closes the list, not the dialog with the
// line height just typed; the next Escape presses "Close".
TEST_F(SettingsDialogTest, EscapeInTheOpenThemeListKeepsTheDialog)
{
    chequeWindow();
    frmSettings& d = open();
    // The dialog is shown so that the theme list can open and take keys.
    d.show();
    pvtest::typeInto(d.txtHeight, "20");
    // The helper gets the action that opens the theme list, the "Close" button, and a reader of
    // txtHeight to check the typed "20" survives the first Escape.
    pvtest::escapeClosesOnlyTheOpenList(&d, [&] { pvtest::clickArrow(d.cmbTheme); }, d.Command2,
                                        [&] { return d.txtHeight->text(); });
    // After the second Escape pressed "Close", the flush lets the unload be seen.
    flushDeletes();
    EXPECT_FALSE(dialogLoaded());
}

// Beside the printers the dialog says where the PDF printer writes, while
// either printer box names it: the folder and the name of its files, from
// the setting, else the default in the documents folder; the path on a line
// of its own, whole where it fits.
TEST_F(SettingsDialogTest, ThePdfPrintersFileIsNamedBesideThePrinters)
{
    chequeWindow();
    const QString chosen = QDir(pvtest::tempDir()).filePath("cheques/out.pdf");
    // The folder name is repeated six times so that the path exceeds the label's width and has to
    // be cut.
    const QString deep = QDir(pvtest::tempDir()).filePath(QString("a folder of the office/").repeated(6) + "run.pdf");
    const struct {
        const char* what;
        QString cheques, vouchers, setting;
        bool shown;
        QString files;
        bool whole;
    } cases[] = {
        {"cheques to the PDF printer", print::pdfPrinterName(), "", "", true,
         QDir(QFileInfo(print::pdfFile()).absolutePath()).filePath("Plumavex-YYYYMMDD-HHMMSS-N.pdf"), true},
        {"vouchers to the PDF printer", "Office Laser", print::pdfPrinterName(), "", true,
         QDir(QFileInfo(print::pdfFile()).absolutePath()).filePath("Plumavex-YYYYMMDD-HHMMSS-N.pdf"), true},
        {"a file of its own", print::pdfPrinterName(), "", chosen, true,
         QDir(pvtest::tempDir()).filePath("cheques/out-YYYYMMDD-HHMMSS-N.pdf"), false},
        {"a folder too long for the line", print::pdfPrinterName(), "", deep, true,
         QFileInfo(deep).absolutePath() + "/run-YYYYMMDD-HHMMSS-N.pdf", false},
        {"no PDF printer chosen", "Office Laser", "Office Laser", "", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty setting makes the dialog fall back to the default PDF file beside
        // print::pdfFile().
        settings::saveSetting("Quelvar", "PdfPrinter", "File", c.setting);
        frmSettings& d = open();
        d.show();
        d.cmbPrinter->setEditText(c.cheques);
        d.cmbPrinter1->setEditText(c.vouchers);
        EXPECT_EQ(d.lblPdfFile->isVisible(), c.shown);
        if (c.shown) {
            // The label shows native separators, so the expected path is converted the same way.
            const QString files = QDir::toNativeSeparators(c.files);
            const QStringList lines = d.lblPdfFile->text().split('\n');
            ASSERT_EQ(lines.size(), 2);
            EXPECT_EQ(lines[0], "The PDF printer writes to:");
            // The path line is wrapped in U+202A (left-to-right embedding) and U+202C (pop
            // directional formatting); both are stripped before comparing.
            ASSERT_TRUE(lines[1].startsWith(QChar(0x202a)) && lines[1].endsWith(QChar(0x202c))) << "embedded left to right";
            // A long path shows both its ends, the files' name whole.
            const QString path = lines[1].mid(1).chopped(1);
            // U+2026, the ellipsis, marks where a long path was cut.
            const qsizetype cut = path.indexOf(QChar(0x2026));
            if (c.whole || cut < 0) {
                EXPECT_EQ(path, files);
            }
            // The text before the cut must be a prefix and the text after it a suffix. With no
            // cut, cut is -1, so left() takes the whole path and mid(0) does too.
            EXPECT_TRUE(files.startsWith(path.left(cut < 0 ? path.size() : cut)));
            EXPECT_TRUE(files.endsWith(path.mid(cut + 1)));
            EXPECT_TRUE(path.endsWith(QFileInfo(files).fileName()));
            if (QString(c.what) == "a folder too long for the line") {
                EXPECT_GE(cut, 0) << "cut in the middle";
            }
            EXPECT_EQ(d.lblPdfFile->toolTip(), files);
            const QFontMetrics fm(d.lblPdfFile->font());
            // The shown line must fit the label's contents width, and the label must be tall
            // enough for two lines; the full path is in the tooltip.
            EXPECT_LE(fm.horizontalAdvance(lines[1]), d.lblPdfFile->contentsRect().width());
            EXPECT_GE(d.lblPdfFile->height(), 2 * fm.height()) << "room for both lines";
        }
        Forms::unload<frmSettings>();
    }
}

// In a right-to-left window the path still reads left to right: its first
// "/" is drawn at its left end, before the folder's names.
TEST_F(SettingsDialogTest, ThePdfPrintersPathReadsLeftToRightInArabic)
{
    chequeWindow();
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    // Index 1 selects the Arabic entry of the language list set just above.
    session().uiLanguageIndex = 1;
    settings::saveSetting("Quelvar", "PdfPrinter", "File", QDir(pvtest::tempDir()).filePath("cheques/out.pdf"));
    frmSettings& d = open();
    d.show();
    d.cmbPrinter->setEditText(print::pdfPrinterName());
    ASSERT_TRUE(d.lblPdfFile->isVisible());
    EXPECT_TRUE(d.lblPdfFile->text().isRightToLeft()) << "the words make the label's text right to left";
    const QStringList lines = d.lblPdfFile->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "\u062a\u0643\u062a\u0628 \u0637\u0627\u0628\u0639\u0629 PDF \u0625\u0644\u0649:");
    // The path's line laid out as a line of the label's text is: in the
    // direction its first letters give the text.
    QTextLayout layout(lines[1], d.lblPdfFile->font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // The place right after the leading "/": the slash stands at its left
    // when the path reads left to right.
    const int afterSlash = lines[1].indexOf('/') + 1;
    // The last 'f' is the end of ".pdf"; a smaller x for the place after the slash means the slash
    // is drawn to the left of the rest of the path.
    const int last = lines[1].lastIndexOf('f');
    ASSERT_GT(afterSlash, 0);
    EXPECT_LT(line.cursorToX(afterSlash), line.cursorToX(last)) << "the leading / stands at the left";
    EXPECT_LT(line.cursorToX(afterSlash), line.cursorToX(lines[1].indexOf("cheques"))) << "before the folder's names";
    Forms::unload<frmSettings>();
}

TEST_F(SettingsDialogTest, ClickedOptionsAreStoredAtOnceAndStayAfterClose)
{
    chequeWindow();
    frmSettings& d = open();
    struct Case {
        const char* what;
        std::function<void()> click;
        QString section, key, value;
    };
    // Each click stores its value at once; the section names are given in the case the dialog
    // uses.
    const Case cases[] = {
        {"Enable Ref", [&] { d.Check2->click(); }, "Settings", "Ref", "1"},
        {"Show Google", [&] { d.Check3->click(); }, "Settings", "google", "0"},
        {"Show Reminder", [&] { d.Check4->click(); }, "settings", "days", "1"},
        {"Show Balance", [&] { d.chkBalance->click(); }, "Settings", "balance", "1"},
        {"reminder days", [&] { d.cmbDays->setCurrentText("7"); }, "settings", "nodays", "7"},
        {"theme", [&] { d.cmbTheme->setCurrentText("Dark"); }, "Settings", "theme", "Dark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.click();
        EXPECT_EQ(settings::getSetting("Quelvar", c.section, c.key), c.value);
    }
    EXPECT_EQ(session().curTheme, "Dark");
    d.Check6->click();
    EXPECT_EQ(getRegValue("Quelvar", "Show", "img", "0"), "1");
    EXPECT_TRUE(session().showChequeImage);
    // The dialog is made the active window so that the Escape key reaches it and presses "Close".
    QApplication::setActiveWindow(&d);
    QTest::keyClick(&d, Qt::Key_Escape);   // Escape presses "Close"
    flushDeletes();
    EXPECT_FALSE(dialogLoaded());
    // After "Close" every value clicked above is still stored.
    for (const Case& c : cases)
        EXPECT_EQ(settings::getSetting("Quelvar", c.section, c.key), c.value) << c.what;
    EXPECT_EQ(getRegValue("Quelvar", "Show", "img", "0"), "1");
}

TEST_F(SettingsDialogTest, BoxesRefuseWhatTheyCannotHold)
{
    chequeWindow();
    frmSettings& d = open();
    // The symbol box refuses digits and spaces, leaving it empty, and keeps symbol characters.
    for (const auto& [typed, kept] : {std::pair{"5", ""}, {"#", "#"}, {" 12 ", ""}, {"**", "**"}}) {
        d.txtSymb->setText(typed);
        EXPECT_EQ(d.txtSymb->text(), kept) << typed;
    }
    // A height that is not a number, or is empty, becomes 15 when the box loses focus; whole and
    // decimal numbers stay as typed.
    for (const auto& [typed, kept] : {std::pair{"abc", "15"}, {"", "15"}, {"300", "300"}, {"22.5", "22.5"}}) {
        d.txtHeight->setText(typed);
        // Focus is moved in and out, and the lost-focus handler is also called directly, since
        // focus events may not reach an offscreen window.
        d.txtHeight->setFocus();
        d.cmbFont->setFocus();
        d.txtHeight_LostFocus();
        EXPECT_EQ(d.txtHeight->text(), kept) << typed;
    }
}

TEST_F(SettingsDialogTest, TheFeedModeShowsItsPrintersNote)
{
    chequeWindow();
    frmSettings& d = open();
    // At opening the mode is "Portrait", so Text1 is the note that shows.
    EXPECT_FALSE(d.Text1->isHidden());   // the mode shown at opening, "Portrait"
    const struct {
        const char* mode;
        QPlainTextEdit* shown;
    } cases[] = {
        {"Landscape Center", d.txtCenter}, {"Landscape", d.txtLand},     {"Portrait", d.Text1},
        {"Ex-Landscape", d.Text1},         {"landscape", d.Text1},       {"Typed by hand", d.Text1},
    };
    // Only the exact texts "Landscape Center" and "Landscape" show their own notes; anything else,
    // including the lower-case "landscape", shows Text1. Exactly one note is visible for each
    // mode.
    for (const auto& c : cases) {
        d.cmbOrient->setEditText(c.mode);
        for (QPlainTextEdit* note : {d.Text1, d.txtLand, d.txtCenter})
            EXPECT_EQ(!note->isHidden(), note == c.shown) << c.mode << " " << note->objectName().toStdString();
    }
    EXPECT_EQ(d.txtLand->toPlainText(),
              "Desktop inkjet printers\n");

    // Command3 opens the orientation help form.
    d.Command3->click();
    EXPECT_TRUE(Forms::isLoaded<frmOrientHelp>());
}

TEST_F(SettingsDialogTest, TheChequePrintsOnThePrinterChosenHereWithTheAccountsLogo)
{
    const QString pdf = QDir(pvtest::tempDir()).filePath("cheque.pdf");
    // The PDF printer is told to write to this path, so the printed page can be read back.
    settings::saveSetting("Quelvar", "PdfPrinter", "File", pdf);
    frmMain& w = chequeWindow();
    frmSettings& d = open();
    // Both printer lists offer the PDF printer, and the cheque list selects it by index.
    ASSERT_GE(d.cmbPrinter1->findText(print::pdfPrinterName()), 0);
    const int pdfEntry = d.cmbPrinter->findText(print::pdfPrinterName());
    ASSERT_GE(pdfEntry, 0);
    d.cmbPrinter->setCurrentIndex(pdfEntry);
    d.cmbOrient->setEditText("Landscape");   // drawn field by field: the words can be read back
    pvtest::dialogs().files.push_back(picture("logo.png", Qt::red, "PNG"));
    d.FrameCommand3->click();
    save(d);

    // The cheque window loads the account with its logo and prints through
    // the preview on the printer chosen here.
    select(w, "GULF-0012");
    ASSERT_FALSE(w.Logo->pixmap().isNull());
    w.Combo1->setEditText("Printed Payee");
    w.Text1->setText("100");
    w.Command1_Click();
    w.Command2_Click();
    ASSERT_TRUE(Forms::isLoaded<frmPrevew>());
    // "No" is queued for the question of whether to record the cheque.
    pvtest::dialogs().answers.push_back(Answer::No);   // not recorded
    ASSERT_TRUE(form<frmPrevew>().startPrint().printed());
    EXPECT_EQ(print::printer().deviceName(), print::pdfPrinterName());

    const QVector<pvtest::PdfPage> pages = pvtest::pdfPages(pvtest::lastPrinted(pdf));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NE(pages[0].find("Payee"), nullptr);
    // The logo, 1500 x 600 twips, is on the page: 75 x 30 points.
    const QImage page = pvtest::pdfPageImage(pvtest::lastPrinted(pdf), 1, 72);
    const QRect red = pvtest::pixelBox(page, [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; });
    EXPECT_NEAR(red.width(), 75, 2);
    EXPECT_NEAR(red.height(), 30, 2);
    EXPECT_NEAR(red.left(), 4500 / 20, 2);
}
