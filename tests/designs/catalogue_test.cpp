// The template catalogue windows driven as a user drives them: the seed
// catalogue listed by series with its pictures, a template applied to the
// company's accounts, the cheque window's bank menu after "&Close", and
// "Copy to Server" behind the Admin check and the site's access code.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "chequewindow/frmMain.h"
#include "chequewindow/settingkeys.h"
#include "data/catalogueseed.h"
#include "designs/catalogue.h"
#include "designs/frmAutoFormat.h"
#include "designs/frmPSeries.h"
#include "designs_fixture.h"
#include "languagecheck.h"
#include "olderdesigns.h"
#include "platform/settings.h"
#include "scripted_dialogs.h"

using namespace pv;
namespace keys = pv::cheque::keys;

namespace {

// The keys go to the box as it has the focus (an editable box: its text line).
QWidget* focusOn(QComboBox* box)
{
    // Raising the window first lets the key clicks that follow reach this box. An editable combo
    // box takes its keys through its line edit, so that widget is returned as the key target.
    box->window()->activateWindow();
    box->setFocus();
    return box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box;
}

// Chooses an entry with the arrow keys, as a user scrolls through a list.
void choose(QComboBox* box, const QString& entry)
{
    // Home moves to the first entry. Each Down then moves one step until the text matches or the
    // last entry is reached, so an entry that is not listed stops at the end and fails the assert.
    QWidget* target = focusOn(box);
    QTest::keyClick(target, Qt::Key_Home);
    // When the box starts with no current entry (-1) and Home leaves it there, one Down selects
    // entry 0 before the search begins.
    if (box->currentIndex() < 0)   // an entry-less start that Home does not leave
        QTest::keyClick(target, Qt::Key_Down);
    while (box->currentText() != entry && box->currentIndex() < box->count() - 1)
        QTest::keyClick(target, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), entry);
}

// Replaces the whole text the way a user would, by selecting all, deleting and typing. It uses
// lineEdit(), so the box must be editable.
void type(QComboBox* box, const QString& text)
{
    QLineEdit* line = box->lineEdit();
    focusOn(box);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
}

// The item texts in list order, used to compare a whole box against an expected list.
QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Returns the first matching record's fields as text, in column order. No match gives an empty
// list. An open failure is recorded without stopping the test.
QStringList row(const QString& sql, const QVariantList& params)
{
    db::RecordSet rs(db::mainCon());
    EXPECT_TRUE(rs.open(sql, params)) << rs.lastError().toStdString();
    QStringList out;
    for (int i = 0; !rs.eof() && i < rs.fieldCount(); ++i)
        out << rs.text(i);
    return out;
}

// Starts each test with the catalogue pictures reachable beside the program and with no dialog
// texts recorded.
class CatalogueWindowTest : public dstest::DesignsTest {
protected:
    void SetUp() override
    {
        DesignsTest::SetUp();
        if (HasFatalFailure())
            return;
        // The shipped catalogue pictures beside the program.
        ASSERT_TRUE(QFile::link(QDir(pvtest::dataDir()).filePath("data"), prog + "/data"));
        // Cleared so that dialogs raised during set-up do not appear in the tests' texts() checks.
        pvtest::dialogs().clear();
    }

    // Shown modeless so the test keeps control and can drive the window with key and mouse clicks.
    static frmPSeries& openCatalogue()
    {
        frmPSeries& w = form<frmPSeries>();
        w.showModeless();
        return w;
    }
};

TEST_F(CatalogueWindowTest, SeedCatalogueListedBySeriesWithPictures)
{
    frmPSeries& w = openCatalogue();
    EXPECT_EQ(w.windowTitle(), "Cheque Auto Format ");
    QStringList series;
    for (const auto& s : catalogueseed::seedSeries())
        series << s.series;
    ASSERT_EQ(entries(w.lstP), series);
    // The window opens with no series chosen, so no template list is filled yet.
    EXPECT_EQ(w.lstP->currentIndex(), -1);

    for (const auto& s : catalogueseed::seedSeries()) {
        SCOPED_TRACE(s.series.toStdString());
        choose(w.lstP, s.series);
        EXPECT_EQ(w.lblDesc->text(), s.descr);
        QStringList names;
        for (const auto& t : s.templates)
            names << t.name;
        EXPECT_EQ(entries(w.cmbChk), names);
        for (const auto& t : s.templates) {
            choose(w.cmbChk, t.name);
            const QPixmap p = w.imgChk->pixmap();
            ASSERT_FALSE(p.isNull());
            // Drawn at the leaf's proportions.
            EXPECT_NEAR(double(p.width()) / p.height(), t.widthMm / t.heightMm, 0.02);
        }
    }
    // Another series empties the templates and leaves the picture.
    choose(w.lstP, series[0]);
    // Choosing a series again refills cmbChk with nothing selected, while imgChk keeps the last
    // picture drawn.
    EXPECT_EQ(w.cmbChk->currentIndex(), -1);
    EXPECT_FALSE(w.imgChk->pixmap().isNull());
}

TEST_F(CatalogueWindowTest, ContinueAppliesTheTemplateAndCloseListsTheAccount)
{
    const qint64 designed = account("DSG-1");
    // The unnamed flag leaves this account without a tblBankDetails row. continueTold checks that,
    // and menuLabels leaves it out.
    const qint64 fresh = account("NEW-2", false);
    // Another company's account of the same name is not this company's.
    const qint64 foreign = cwtest::addAccount(con(), 2, "NEW-2", "Elsewhere");
    // A series without templates, and a template whose picture is missing.
    ASSERT_TRUE(db::insert(con(), "tblPrinter", {{"series", "Empty Series"}, {"descr", "nothing yet"}}).isValid());
    // A template name holding a path separator and "..", used below to show that such a name finds
    // no picture.
    ASSERT_TRUE(db::exec(con(), "UPDATE tblPBankDet SET bankname = 'NO PICTURE/..' WHERE bankname = 'WALLET 160 X 76 MM'"));

    keys::printer().write("Cheques");
    keys::companyAccount(1).write("DSG-1");
    frmMain& cheque = form<frmMain>();
    // Collects the labels of bank menu entries whose keys are 2 or higher. Entries with lower keys
    // are not counted as account entries.
    auto menuLabels = [&] {
        QStringList out;
        for (auto it = cheque.bankname.begin(); it != cheque.bankname.end(); ++it)
            if (it.key() >= 2)
                out << it.value()->text();
        return out;
    };
    ASSERT_EQ(menuLabels(), QStringList{"DSG-1"});

    frmPSeries& w = openCatalogue();
    // Only company 1's accounts are listed. The other company's NEW-2 does not appear.
    ASSERT_EQ(entries(w.cmbBank), (QStringList{"DSG-1", "NEW-2"}));

    // Nothing chosen, or a series without templates: told, nothing written.
    auto continueTold = [&](const char* what) {
        SCOPED_TRACE(what);
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Select Bank name and a cheque matching format"});
        EXPECT_EQ(db::scalar(con(), "SELECT count(*) FROM tblBankDetails WHERE AccAutokey IN (?, ?)", {fresh, foreign}).toInt(), 0);
    };
    continueTold("nothing chosen");
    choose(w.cmbBank, "NEW-2");
    // Choosing an account stores its key in bankAuto, which must be NEW-2's key for this company
    // and not the other company's.
    EXPECT_EQ(w.bankAuto, fresh);
    continueTold("no template");
    choose(w.lstP, "Empty Series");
    EXPECT_EQ(w.cmbChk->count(), 0);
    continueTold("series without templates");

    // The loop keeps overwriting, so the pointer ends at the last template whose name starts with
    // "EURO" across all seed series.
    const catalogueseed::SeedTemplate* euro = nullptr;
    for (const auto& s : catalogueseed::seedSeries())
        for (const auto& t : s.templates)
            if (t.name.startsWith("EURO"))
                euro = &t;
    ASSERT_NE(euro, nullptr);
    const QVector<QVariant> values = catalogueseed::designValues(*euro);
    const QVector<QVariant> settings = catalogueseed::settingsValues();

    choose(w.lstP, "Laser Centre Feed");
    // NEW-2 has no design yet and DSG-1 already has one. Both must end with exactly one details
    // row and one settings row, so applying a template over an existing design replaces it rather
    // than adding a second row.
    for (const QString& acc : {QStringLiteral("NEW-2"), QStringLiteral("DSG-1")}) {
        SCOPED_TRACE(acc.toStdString());
        choose(w.cmbBank, acc);
        choose(w.cmbChk, euro->name);
        pvtest::dialogs().clear();
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Updated Successfully"});
        const qint64 key = acc == "NEW-2" ? fresh : designed;
        const QStringList d = row("SELECT * FROM tblBankDetails WHERE AccAutokey = ?", {key});
        // The row has 42 columns. The template's design values are compared from the third column
        // on, and the first two are not checked here.
        ASSERT_EQ(d.size(), 42);
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(d[2 + i], db::RecordSet::toText(values[i])) << "design value " << i;
        const QStringList s = row("SELECT * FROM tblBankSettings WHERE AccAutokey = ?", {key});
        for (int j = 0; j < settings.size(); ++j)
            EXPECT_EQ(s[2 + j], settings[j].toString()) << "settings value " << j;
        EXPECT_EQ(db::scalar(con(), "SELECT count(*) FROM tblBankDetails WHERE AccAutokey = ?", {key}).toInt(), 1);
        EXPECT_EQ(db::scalar(con(), "SELECT count(*) FROM tblBankSettings WHERE AccAutokey = ?", {key}).toInt(), 1);
    }
    // Applying to NEW-2 never touched the other company's account of the same name.
    EXPECT_EQ(db::scalar(con(), "SELECT count(*) FROM tblBankDetails WHERE AccAutokey = ?", {foreign}).toInt(), 0);

    // A template without its picture shows none and is still applied.
    choose(w.lstP, "Dot Matrix Tractor");
    choose(w.cmbChk, "NO PICTURE/..");
    // The "NO PICTURE/.." name resolves to no picture, so imgChk ends with a null pixmap.
    EXPECT_TRUE(w.imgChk->pixmap().isNull());
    pvtest::dialogs().clear();
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Updated Successfully"});

    // The new design shows in the bank menu once the window is closed.
    EXPECT_EQ(menuLabels(), QStringList{"DSG-1"});
    // Escape closes the window. The bank menu is checked just after, once it has been refreshed
    // with NEW-2.
    QTest::keyClick(focusOn(w.cmbChk), Qt::Key_Escape);
    EXPECT_FALSE(Forms::isLoaded<frmPSeries>());
    EXPECT_EQ(menuLabels(), (QStringList{"DSG-1", "NEW-2"}));
}

TEST_F(CatalogueWindowTest, CopyToServerOpensForAdminsWithTheSiteCode)
{
    // Each call builds a new source holding two older designs for the Copy to Server window to
    // list.
    auto opener = [] {
        auto older = std::make_unique<dstest::OlderDesigns>();
        older->add("Harbour Bank", 100, 40, 11);
        older->add("Old Short", 300, 35, 6);
        return std::unique_ptr<designs::DesignSource>(std::move(older));
    };
    auto& dialogs = pvtest::dialogs();

    // A non-Admin user is refused with a message. No code prompt is shown and the window does not
    // open.
    session().curUserType = "Finance";
    EXPECT_FALSE(designs::openCopyToServer(opener));
    EXPECT_EQ(dialogs.texts(), QStringList{"Access denied  "});
    EXPECT_FALSE(Forms::isLoaded<frmAutoFormat>());

    // No code set: an Admin goes straight in.
    session().curUserType = "Admin";
    dialogs.clear();
    EXPECT_TRUE(designs::openCopyToServer(opener));
    EXPECT_TRUE(dialogs.prompts.isEmpty());
    EXPECT_TRUE(Forms::isLoaded<frmAutoFormat>());
    Forms::unload<frmAutoFormat>();

    ASSERT_TRUE(designs::setAccessCode("Quay-17"));
    // The stored setting must not hold the code as typed.
    const QString stored = settings::getSetting("Quelvar", "Settings", designs::accessCodeKey);
    EXPECT_FALSE(stored.contains("Quay-17"));
    struct Case {
        std::optional<QString> typed;
        bool opens;
        QStringList told;
    };
    // The code check is case-sensitive, so "quay-17" fails. An empty entry is refused with a
    // message, while a cancelled prompt (nullopt) is refused silently. Only the exact code opens
    // the window.
    const Case cases[] = {
        {QString("quay-17"), false, {"The access code is not right."}},
        {QString(""), false, {"The access code is not right."}},
        {std::nullopt, false, {}},
        {QString("Quay-17"), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>").toStdString());
        dialogs.clear();
        // Queues the one answer that the secret prompt will return.
        dialogs.inputs.push_back(c.typed);
        EXPECT_EQ(designs::openCopyToServer(opener), c.opens);
        // Each attempt asks for the code once, whatever the outcome.
        EXPECT_EQ(dialogs.secretPrompts, QStringList{"Enter the Password "});
        EXPECT_EQ(dialogs.texts(), c.told);
        EXPECT_EQ(Forms::isLoaded<frmAutoFormat>(), c.opens);
    }
}

TEST_F(CatalogueWindowTest, CopyToServerSavesNewAndRewrittenTemplates)
{
    ASSERT_TRUE(designs::openCopyToServer([] {
        auto older = std::make_unique<dstest::OlderDesigns>();
        older->add("Harbour Bank", 100, 40, 11);
        older->add("Old Short", 300, 35, 6);
        return std::unique_ptr<designs::DesignSource>(std::move(older));
    }));
    frmAutoFormat& w = form<frmAutoFormat>();
    EXPECT_EQ(w.windowTitle(), "Copy to Server");
    EXPECT_EQ(entries(w.cmbBank), (QStringList{"Harbour Bank", "Old Short"}));
    // No older design is preselected.
    EXPECT_EQ(w.cmbBank->currentText(), "");
    EXPECT_EQ(entries(w.cmbPBank).size(), 6);   // the seed templates
    const int templates = db::scalar(con(), "SELECT count(*) FROM tblPBankDet").toInt();
    auto& dialogs = pvtest::dialogs();

    // Types the older design's name, chooses a series when one is given, and types the template
    // name. It then clicks the save button and returns the dialog texts shown.
    auto save = [&](const QString& older, const QString& series, const QString& name) {
        dialogs.clear();
        type(w.cmbBank, older);
        if (!series.isEmpty())
            choose(w.lstP, series);
        type(w.cmbPBank, name);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        return dialogs.texts();
    };
    // An empty box: nothing at all.
    EXPECT_EQ(save("Harbour Bank", {}, "harbour leaf"), QStringList{});
    EXPECT_EQ(save("Harbour Bank", "Laser Centre Feed", "harbour leaf"), QStringList{"Design Copied Successfully "});
    // The template typed as "harbour leaf" is stored under the upper-case name.
    const QStringList added = row("SELECT * FROM tblPBankDet WHERE bankname = ?", {"HARBOUR LEAF"});
    ASSERT_EQ(added.size(), 43);
    // The second column holds the key of the chosen series.
    EXPECT_EQ(added[1], QString::number(designs::seriesKey("Laser Centre Feed")));
    EXPECT_EQ(added[3], dstest::designText(100, 0, "Harbour Bank"));

    // Typing an existing template name rewrites that template. It must keep its key in the first
    // column while the series and design columns change.
    EXPECT_EQ(save("Old Short", "Dot Matrix Tractor", "HARBOUR LEAF"), QStringList{"Design Updated Successfully "});
    const QStringList rewritten = row("SELECT * FROM tblPBankDet WHERE bankname = ?", {"HARBOUR LEAF"});
    EXPECT_EQ(rewritten[0], added[0]);
    EXPECT_EQ(rewritten[1], QString::number(designs::seriesKey("Dot Matrix Tractor")));
    EXPECT_EQ(rewritten[41], "200");
    EXPECT_EQ(rewritten[42], "HARBOUR LEAF");
    // The rewritten template's settings row, found by the template key, has "None" in its ninth
    // column.
    EXPECT_EQ(row("SELECT * FROM tblPBankSettings WHERE PDAutokey = ?", {added[0]}).value(8), "None");

    // An older design name that is not listed is refused with a message.
    EXPECT_EQ(save("Nobody", "Dot Matrix Tractor", "OTHER LEAF"),
              QStringList{"Cannot Copy the design \r\nThe selected Bank Design not Exist."});
    // Of the three saves, only the first added a template row.
    EXPECT_EQ(db::scalar(con(), "SELECT count(*) FROM tblPBankDet").toInt(), templates + 1);

    // The second button closes the window.
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_FALSE(Forms::isLoaded<frmAutoFormat>());
}

TEST_F(CatalogueWindowTest, WindowsHaveTheirLanguageSections)
{
    session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    // Each pass selects one language file and checks that both windows have their sections in it.
    // The English pass also checks the title text.
    for (int i = 0; i < 2; ++i) {
        session().uiLanguageIndex = i;
        const QString file = session().languageFiles[i].fileName;
        pvtest::expectLanguageSection(form<frmPSeries>(), file);
        pvtest::expectLanguageSection(form<frmAutoFormat>(), file);
        if (i == 0) {
            EXPECT_EQ(form<frmPSeries>().windowTitle(), "Cheque Auto Format ");
        }
        // Unloading makes the next pass build the windows afresh under the next language.
        Forms::unloadAll();
    }
}

} // namespace

namespace {

TEST_F(CatalogueWindowTest, SeedLeavesAFilledCatalogueAloneAndNamesStayInTheirFolder)
{
    // Leaves exactly one series and no templates, so the catalogue is already filled when seed()
    // runs.
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblPBankSettings"));
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblPBankDet"));
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblPrinter WHERE series <> 'Dot Matrix Tractor'"));
    QString error;
    ASSERT_TRUE(catalogueseed::seed(con(), error)) << error.toStdString();
    // seed() succeeds but adds no series and no templates to a catalogue that already has a
    // series.
    EXPECT_EQ(db::scalar(con(), "SELECT count(*) FROM tblPrinter").toInt(), 1);
    EXPECT_EQ(db::scalar(con(), "SELECT count(*) FROM tblPBankDet").toInt(), 0);

    // Each name is mapped to a file name. Slashes, colons, wildcards, quotes, angle brackets, bars
    // and backslashes each become "_". A name that is ".." or empty gets a leading "_", so it can
    // never name a parent or an empty path.
    const struct {
        const char* name;
        const char* file;
    } names[] = {
        {"EURO 175 X 80 MM", "EURO 175 X 80 MM"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"..", "_.."},
        {"", "_"},
        {"A:B*C?\"<>|\\", "A_B_C______"},
    };
    for (const auto& n : names)
        EXPECT_EQ(designs::safeFileName(n.name), n.file) << n.name;
    // A name carrying folder parts resolves to no picture. A plain name resolves to a .jpg file
    // under data/Files/ChequeImage.
    EXPECT_TRUE(designs::templatePicture("../Files/ChequeImage/EURO 175 X 80 MM").isEmpty());
    EXPECT_TRUE(designs::templatePicture("EURO 175 X 80 MM").endsWith("data/Files/ChequeImage/EURO 175 X 80 MM.jpg"));
}

} // namespace
