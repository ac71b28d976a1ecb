// The payee import: names read from the first used column of a worksheet
// under its heading, trimmed by the user, and stored all together.
#include <QListWidget>
#include <QSignalSpy>

#include "masterdata/frmImportComp.h"
#include "masterdata/frmPartyLst.h"
#include "people_fixture.h"
#include "platform/spreadsheet.h"
#include "scripted_dialogs.h"

using namespace pv;

namespace {

class ImportTest : public pvtest::PeopleTest {
protected:
    // A workbook whose names stand in column C under a heading in row 2,
    // with empty rows between them, beside a second sheet.
    QString workbook()
    {
        const QString path = QDir(pvtest::tempDir()).filePath("payees.xlsx");
        sheet::WorkbookWriter w(path);
        EXPECT_TRUE(w.setSheetName("Payees"));
        w.writeText(1, 2, "Payee name");
        w.writeText(1, 3, "City");
        w.writeText(2, 2, "Alpha Trading");
        w.writeText(2, 3, "Nowhere");
        w.writeText(4, 2, "O'Neil & Sons; Ltd");
        w.writeText(5, 2, "   ");
        w.writeNumber(6, 2, 4711);
        w.writeText(8, 2, "Zed");
        EXPECT_TRUE(w.save());
        return path;
    }

    static QStringList lines(const frmImportComp& w) { return w.lines->names(); }

    static QStringList storedPayees()
    {
        QStringList out;
        db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT compAutokey, partyname, active FROM tblPartyName ORDER BY partyAutokey"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.text(0) + '|' + rs.text(1) + '|' + rs.text(2);
        return out;
    }

    // Chooses the workbook and reads its sheet into the list.
    frmImportComp& read()
    {
        frmImportComp& w = form<frmImportComp>();
        w.showModeless();
        pvtest::dialogs().files = {workbook()};
        click(w.Command8);
        EXPECT_EQ(w.Combo1->count(), 1);
        w.Combo1->setCurrentIndex(0);
        click(w.Command7);
        return w;
    }
};

} // namespace

TEST_F(ImportTest, ReadsTheFirstUsedColumnWithoutHeadingOrEmptyCells)
{
    frmImportComp& w = read();
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().lastText().toStdString();
    EXPECT_EQ(lines(w), (QStringList{"Alpha Trading", "O'Neil & Sons; Ltd", "4711", "Zed"}));
    // The picker's types, each naming its patterns once.
    EXPECT_EQ(pvtest::dialogs().fileFilters, QStringList{"Excel Files (*.xls *.xlsx *.ods);;All Files (*)"});

    // Del removes the selected line.
    w.Lstcomp->setFocus();
    w.Lstcomp->setCurrentIndex(w.lines->index(3));
    QTest::keyClick(w.Lstcomp, Qt::Key_Delete);
    EXPECT_EQ(lines(w).size(), 3);

    pvtest::dialogs().answers = {dlg::Answer::No, dlg::Answer::Yes};
    click(w.Command2);
    EXPECT_TRUE(storedPayees().isEmpty());
    click(w.Command2);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Party names imported: 3");
    EXPECT_EQ(storedPayees(), (QStringList{"1|Alpha Trading|1", "1|O'Neil & Sons; Ltd|1", "1|4711|1"}));

    // For all companies, and reading again appends.
    click(w.Check1);
    click(w.Command7);
    EXPECT_EQ(lines(w).size(), 7);
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command2);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Party names imported: 7");
    EXPECT_EQ(count("tblPartyName", "compAutokey = 0"), 7);
}

TEST_F(ImportTest, AFailingRowIsNamedAndNothingIsImported)
{
    // The database refuses one name.
    if (con().engine() == db::Engine::Postgres) {
        ASSERT_TRUE(db::exec(con(), "CREATE FUNCTION refuse_zed() RETURNS trigger AS $$ BEGIN "
                                    "IF NEW.partyname = 'Zed' THEN RAISE EXCEPTION 'refused'; END IF; "
                                    "RETURN NEW; END $$ LANGUAGE plpgsql"));
        ASSERT_TRUE(db::exec(con(), "CREATE TRIGGER refuse BEFORE INSERT ON tblPartyName "
                                    "FOR EACH ROW EXECUTE FUNCTION refuse_zed()"));
    } else {
        ASSERT_TRUE(db::exec(con(), "CREATE TRIGGER refuse BEFORE INSERT ON tblPartyName "
                                    "WHEN NEW.partyname = 'Zed' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    frmImportComp& w = read();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    click(w.Command2);
    const QString text = pvtest::dialogs().lastText();
    EXPECT_TRUE(text.startsWith("Nothing was imported.\nRow 9: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("refused")) << text.toStdString();
    EXPECT_TRUE(storedPayees().isEmpty());
}

TEST_F(ImportTest, ChoosingNoFileOrNoSheetIsRefused)
{
    // Opened by the payee list's "&Import".
    frmPartyLst& list = form<frmPartyLst>();
    list.showModeless();
    click(list.Command4);
    ASSERT_TRUE(Forms::isLoaded<frmImportComp>());
    frmImportComp& w = form<frmImportComp>();
    EXPECT_TRUE(w.isVisible());
    pvtest::dialogs().files = {QString()};
    click(w.Command8);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Cancel was pressed");
    click(w.Command7);
    EXPECT_EQ(pvtest::dialogs().lastText(), "Select the worksheet!");

    // A file that is no workbook: its reason, and no sheets.
    const QString bad = QDir(pvtest::tempDir()).filePath("notes.xlsx");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    f.close();
    pvtest::dialogs().files = {bad};
    click(w.Command8);
    EXPECT_EQ(w.Text1->text(), bad);
    EXPECT_EQ(w.Combo1->count(), 0);
    EXPECT_TRUE(pvtest::dialogs().lastText().contains("notes.xlsx")) << pvtest::dialogs().lastText().toStdString();
}

// A column filled down to the sheet's last row is one row repeated in an
// .ods file: every repeat is a line, numbered by its sheet row, and the
// lines reach the list in one insertion (one at a time, each costs more
// than the one before).
TEST_F(ImportTest, ARowRepeatedDownTheSheetIsReadAsItsLines)
{
    frmImportComp& w = form<frmImportComp>();
    w.showModeless();
    pvtest::dialogs().files = {QStringLiteral(PV_FIXTURES_DIR "/repeated/repeated-rows.ods")};
    click(w.Command8);
    ASSERT_EQ(w.Combo1->count(), 1);
    w.Combo1->setCurrentIndex(0);
    QSignalSpy inserted(w.Lstcomp->model(), &QAbstractItemModel::rowsInserted);
    click(w.Command7);
    EXPECT_TRUE(pvtest::dialogs().messages.isEmpty()) << pvtest::dialogs().lastText().toStdString();
    ASSERT_EQ(w.lines->rowCount(), 1048575);
    EXPECT_EQ(inserted.size(), 1);
    for (const int i : {0, 524287, 1048574}) {
        EXPECT_EQ(w.lines->index(i).data().toString(), "Acme Traders");
        EXPECT_EQ(w.lines->index(i).data(Qt::UserRole).toInt(), i + 2);
    }
}
