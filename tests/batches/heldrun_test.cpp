// A recorded batch run through the real cheque window to the PDF printer:
// whatever the user closes at whatever moment, and whatever becomes of the
// output, the pages in the file are the rows the register calls "Printed",
// and what the window says names the row it stopped at.
#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#include "filesizelimit.h"
#include "printrun_fixture.h"

using namespace pv;
using pvtest::HeldRunTest;

TEST_F(HeldRunTest, ClosingThePreviewOrTheWindowKeepsPagesAndRegisterAlike)
{
    // The preview closed between two ticks changes nothing of the run: the
    // rows drawn before it are the run's, and the next row opens a new
    // preview, at a tick of 0 as at the window's own (any tick above 0 ticks
    // one row at a time and finishes it in its tick, as the 2 s one does).
    // The window closed ends the run: the rows out so far stay printed and
    // recorded, the rows drawn but not out yet are neither.
    enum class Close { Preview, Window };
    struct Case {
        const char* name;
        int tickMs;
        int rows;
        Close what;
        int atRow;
    } cases[] = {
        {"preview, tick 0, row 1", 0, 60, Close::Preview, 1},
        {"preview, tick 0, row 30", 0, 60, Close::Preview, 30},
        {"preview, tick 0, twice", 0, 60, Close::Preview, -20},
        {"preview, own tick, row 3", 1, 6, Close::Preview, 3},
        {"window, tick 0, row 1", 0, 60, Close::Window, 1},
        {"window, tick 0, row 30", 0, 60, Close::Window, 30},
        {"window, own tick, row 3", 1, 6, Close::Window, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(con(), "DELETE FROM tblChequeDet");
        pvtest::removePrinted(pdf);
        int closedAt = 0;
        int closings = c.atRow < 0 ? 2 : 1;
        const int at = c.atRow < 0 ? -c.atRow : c.atRow;
        frmNBatch& w = run(c.rows, c.tickMs, [&] {
            const int shown = shownRow();
            if (shown < at + (c.atRow < 0 && closings == 1 ? 10 : 0))
                return false;
            closedAt = shown;
            if (c.what == Close::Preview)
                QTest::keyClick(&form<frmPrevew>(), Qt::Key_Escape);
            else
                QTest::mouseClick(form<frmNBatch>().Command5, Qt::LeftButton);
            return --closings == 0;
        });
        ASSERT_GE(closedAt, at) << "closed while the run went on";
        const int printed = rowsWith("Printed");
        EXPECT_EQ(pagesInFile(), printed);
        EXPECT_EQ(lastPrinted(), printed) << "the rows printed are the first ones, each once";
        EXPECT_EQ(rowsWith("Prepared"), 0);
        if (c.what == Close::Preview) {
            EXPECT_EQ(printed, c.rows) << "the run went on to its end";
            EXPECT_EQ(pvtest::dialogs().texts(), QStringList{"Do you want to Print these cheques"})
                << "asked, and nothing said after";
            EXPECT_EQ(printed, c.rows) << "the run went on to its end";
            EXPECT_EQ(w.FG->rows(), 1) << "every row printed: the grid is cleared";
            Forms::unload<frmNBatch>();
        } else {
            EXPECT_LE(printed, closedAt) << "no row after the close";
            EXPECT_FALSE(Forms::isLoaded<frmNBatch>());
        }
    }
}

TEST_F(HeldRunTest, AnOutputThatFailsMidRunSaysWhatIsRecordedAndReadable)
{
    // The disk fills while the run prints: every row the register calls
    // "Printed" can be read in the file, the rest are neither printed nor
    // recorded, and the window names the first row that was not printed.
    const int rows = 1200;
    if (!pvtest::onPostgres()) {
        // The database file is grown first and its rows deleted again, so
        // the run's rows reuse its free pages and only the PDF file grows.
        ASSERT_TRUE(db::exec(con(), "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cno, status) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1800) "
                                    "SELECT 0, 0, 'room for the run''s rows in the database file', i, 'Room' FROM n"))
            << con().lastError().toStdString();
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblChequeDet WHERE status = 'Room'"));
    }
    std::optional<pvtest::FileSizeLimit> full;
    qint64 limit = 0;
    frmNBatch& w = run(rows, 0, [&] {
        const qint64 size = QFileInfo(pvtest::lastPrinted(pdf)).size();
        if (size == 0)
            return false;
        // Room for some more pieces of the file; the database file (on
        // SQLite) stays far below the limit.
        const qint64 database = pvtest::onPostgres() ? 0 : QFileInfo(tdb.connInfo().database).size();
        limit = std::max(size + size / 2, database + 16 * 1024);
        full.emplace(rlim_t(limit));
        return true;
    });
    full.reset();
    ASSERT_GT(limit, 0);
    const int printed = rowsWith("Printed");
    ASSERT_GT(printed, 0) << "some rows went out before the disk filled";
    ASSERT_LT(printed, rows) << "the disk filled before the end (limit " << limit << ")";
    EXPECT_EQ(lastPrinted(), printed);
    EXPECT_EQ(rowsWith("Prepared"), 0);
    EXPECT_EQ(pagesInFile(), printed) << "the file can be read, with every page recorded";
    const auto pages = pvtest::printedPages(pdf);
    ASSERT_EQ(pages.size(), printed);
    EXPECT_NE(pages.back().find("ACME"), nullptr);

    ASSERT_FALSE(pvtest::dialogs().messages.empty());
    const QString said = pvtest::dialogs().lastText();
    EXPECT_TRUE(said.startsWith(w.lblStop->text().arg(printed + 1).arg(QString("The PDF file \"%1").arg(pvtest::jobStem(pdf)))))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QString("what was written before (%1 pages) is in it and can be read.").arg(printed)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QString("\nCheques %1 to ").arg(printed + 1, 6, 10, QChar('0')))) << said.toStdString();
    EXPECT_TRUE(said.contains(" are not recorded; the cheques recorded as printed before them went out."))
        << said.toStdString();
    EXPECT_TRUE(said.contains("(File too large)")) << said.toStdString();
    EXPECT_FALSE(said.contains("nothing was printed", Qt::CaseInsensitive)) << said.toStdString();
    EXPECT_EQ(w.FG->rows(), rows + 1) << "the rows stay for the user to see what was not printed";
}

TEST_F(HeldRunTest, AnUnrecordedRunWhosePagesCannotReachTheFileSaysSo)
{
    // Rows printed without a register row wait in the run's file until the
    // run ends. When the disk has no room for them then, the window says
    // that none reached the file, whether the run ran to its end (its rows
    // stay in the grid) or the window was closed halfway.
    struct Case {
        const char* name;
        int closeAtRow;   // 0: the run goes to its end
    } cases[] = {{"to the end", 0}, {"window closed at row 5", 5}};
    const int rows = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::removePrinted(pdf);
        std::optional<pvtest::FileSizeLimit> full;
        int closedAt = 0;
        frmNBatch& w = run(
            rows, 0,
            [&] {
                if (!full)
                    full.emplace(rlim_t(4 * 1024));
                if (c.closeAtRow == 0 || shownRow() < c.closeAtRow)
                    return false;
                closedAt = shownRow();
                QTest::mouseClick(form<frmNBatch>().Command5, Qt::LeftButton);
                return true;
            },
            false);
        QTest::qWait(0);
        full.reset();
        EXPECT_EQ(rowsWith("Printed") + rowsWith("Prepared"), 0) << "nothing recorded";
        EXPECT_TRUE(pvtest::printedFiles(pdf).isEmpty()) << "what was cut off again leaves no part of a page, nor an empty file";
        const QString said = pvtest::dialogs().lastText();
        const QString failed = QString("The PDF file \"%1").arg(QDir::toNativeSeparators(pvtest::jobStem(pdf)));
        if (c.closeAtRow == 0) {
            EXPECT_TRUE(said.startsWith(w.lblStop->text().arg(1).arg(failed))) << said.toStdString();
            EXPECT_TRUE(said.contains(QString("Its %1 pages did not reach it; the file holds no page.").arg(rows)))
                << said.toStdString();
            EXPECT_EQ(w.FG->rows(), rows + 1) << "the rows stay for the user to print again";
            Forms::unload<frmNBatch>();
        } else {
            ASSERT_GE(closedAt, c.closeAtRow);
            EXPECT_FALSE(Forms::isLoaded<frmNBatch>());
            EXPECT_TRUE(said.startsWith(failed)) << said.toStdString();
            EXPECT_TRUE(said.contains("did not reach it; the file holds no page.")) << said.toStdString();
        }
        EXPECT_TRUE(said.contains("(File too large)")) << said.toStdString();
    }
}

TEST_F(HeldRunTest, RunsOneAfterAnotherKeepEveryPageEachPrinted)
{
    // Each run writes a file of its own: the second run's pages never take
    // the place of the first's, and every row the register calls "Printed"
    // has its page.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The run numbers its rows from 1: the first run's rows move aside.
        db::exec(con(), "UPDATE tblChequeDet SET cno = cno + 100");
        frmNBatch& w = run(5, round == 1 ? 0 : 1, [] { return true; });
        EXPECT_EQ(w.FG->rows(), 1) << "every row printed";
        Forms::unload<frmNBatch>();
        EXPECT_EQ(pvtest::printedFiles(pdf).size(), round);
        EXPECT_EQ(rowsWith("Printed"), 5 * round);
        EXPECT_EQ(pagesInFile(), rowsWith("Printed"));
    }
}

TEST_F(HeldRunTest, ARunFinishedRowByRowGrowsItsFileInStepWithItsRows)
{
    // Above a tick of 0 every row is finished on its own, so the file grows
    // by one piece a row. A piece costs about what a row's page costs in a
    // fast run, however long the run is.
    struct Case {
        int rows;
        int tickMs;
        qint64 bytes = 0;
    } cases[] = {{60, 0}, {60, 1}, {300, 0}, {300, 1}};
    for (Case& c : cases) {
        SCOPED_TRACE(QString("%1 rows at tick %2").arg(c.rows).arg(c.tickMs).toStdString());
        db::exec(con(), "DELETE FROM tblChequeDet");
        pvtest::removePrinted(pdf);
        run(c.rows, c.tickMs, [] { return true; });
        Forms::unload<frmNBatch>();
        ASSERT_EQ(rowsWith("Printed"), c.rows);
        ASSERT_EQ(pvtest::printedFiles(pdf).size(), 1);
        EXPECT_EQ(pagesInFile(), c.rows);
        c.bytes = QFileInfo(pvtest::lastPrinted(pdf)).size();
    }
    const double shortRun = double(cases[1].bytes) / 60;
    const double longRun = double(cases[3].bytes) / 300;
    EXPECT_LT(longRun, shortRun * 1.25) << "bytes per page above tick 0: " << shortRun << " in a short run, " << longRun
                                        << " in a long one";
    EXPECT_LT(cases[3].bytes, 3 * cases[2].bytes) << cases[3].bytes << " bytes at tick 1 ms, " << cases[2].bytes
                                                  << " at tick 0";
}

TEST_F(HeldRunTest, ARecordedRunStartedAgainGoesOnWithTheRowsItHasNotPrinted)
{
    // Start pressed again while the run prints (Yes) starts it again at row
    // 1. A recorded run passes over the rows it printed and recorded itself
    // and prints the rest, once each: its closing words name the rows passed
    // over as printed by this run, and none as not printed. A row whose
    // number another desktop stored meanwhile stops it there, and the words
    // name both.
    struct Case {
        const char* name;
        bool importTwin;
        bool otherTakesRow6;
    } cases[] = {
        {"Batch Print", false, false},
        {"Import From Excel", true, false},
        {"Batch Print, row 6 taken by another desktop", false, true},
        {"Import From Excel, row 6 taken by another desktop", true, true},
    };
    const int rows = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(con(), "DELETE FROM tblChequeDet");
        pvtest::removePrinted(pdf);
        int atPress = 0;
        const auto during = [&] {
            if (shownRow() < 3)
                return false;
            atPress = rowsWith("Printed");
            pvtest::dialogs().answers.push_back(dlg::Answer::Yes);
            BatchWindow& w = c.importTwin ? static_cast<BatchWindow&>(form<frmBPrint>()) : form<frmNBatch>();
            QTest::mouseClick(w.Command1, Qt::LeftButton);
            if (c.otherTakesRow6) {
                db::Connection other("pv_other_desktop");
                EXPECT_TRUE(other.open(tdb.connInfo())) << other.lastError().toStdString();
                EXPECT_TRUE(db::exec(other,
                                     "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, cno, status) "
                                     "VALUES (?, ?, 'Another Desk', 6, 'Printed')",
                                     {acc, comp}))
                    << other.lastError().toStdString();
            }
            return true;
        };
        BatchWindow& w = c.importTwin ? static_cast<BatchWindow&>(run<frmBPrint>(rows, 1, during))
                                      : run<frmNBatch>(rows, 1, during);
        ASSERT_GE(atPress, 3) << "pressed again while the run printed";
        ASSERT_LT(atPress, 6);
        const QStringList said = pvtest::dialogs().texts();
        // The cheque window says its refusal of row 6 as it comes; the run's
        // closing words follow.
        ASSERT_EQ(said.size(), c.otherTakesRow6 ? 4 : 3) << said.join(" | ").toStdString();
        EXPECT_EQ(said.mid(0, 2), QStringList(2, "Do you want to Print these cheques"));
        QStringList own;
        for (int row = 1; row <= atPress; ++row)
            own << QString("Row %1, cheque %2, ACME TRADING: printed by this run.").arg(row).arg(row, 6, 10, QChar('0'));
        const QString closing = "These cheques were printed already and were not printed again:\n" + own.join('\n');
        EXPECT_EQ(rowsWith("Prepared"), 0);
        if (c.otherTakesRow6) {
            EXPECT_EQ(rowsWith("Printed"), 5 + 1) << "rows 1 to 5, and the other desktop's";
            EXPECT_EQ(pagesInFile(), 5);
            EXPECT_TRUE(said[3].startsWith(w.lblStop->text().arg(6).arg(said[2]))) << said[3].toStdString();
            EXPECT_TRUE(said[3].endsWith("\n\n" + closing)) << said[3].toStdString();
            EXPECT_EQ(w.FG->rows(), rows + 1) << "the rows stay";
        } else {
            EXPECT_EQ(rowsWith("Printed"), rows);
            EXPECT_EQ(lastPrinted(), rows);
            EXPECT_EQ(pagesInFile(), rows) << "one leaf a row";
            EXPECT_EQ(said[2], closing);
            EXPECT_EQ(w.FG->rows(), 1) << "every row printed: the grid is cleared";
        }
    }
}
