// Named batches as the user keeps them in "Create New Batch.": members
// added and removed, names stored in capitals and found without case, each
// company with its own batches.
#include <QAbstractItemView>
#include <QImage>
#include <QLabel>
#include <QListWidget>

#include "batch_fixture.h"
#include "batches/batchstore.h"
#include "batches/frmAmount.h"
#include "batches/series.h"
#include "batches/frmBatch.h"
#include "batches/frmManual.h"
#include "languagecheck.h"
#include "chequewindow/menuwindows.h"
#include "scripted_dialogs.h"
#include "stoppedserver.h"
#include "throughrelay.h"

using namespace pv;
using namespace pv::batches;

namespace {

class NamedBatchTest : public pvtest::BatchTest {
protected:
    void TearDown() override
    {
        Window::setModalDriver({});
        pv::cheque::setBatchWindowOpener({});
        BatchTest::TearDown();
    }

    // Opens the window from the menu entry; `act` drives it while it is shown.
    static void openAndDrive(const std::function<void(frmBatch&)>& act)
    {
        installBatchWindows();
        bool shown = false;
        Window::setModalDriver([&](Window& w) {
            shown = true;
            w.show();
            w.Form_Activate();
            QApplication::processEvents();
            act(static_cast<frmBatch&>(w));
            static_cast<frmBatch&>(w).Command4->click();
        });
        pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::CreateBatch, nullptr);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(Forms::isLoaded<frmBatch>()) << "closing unloads the window";
    }

    static void typeInto(QComboBox* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    // Opens the box's list and clicks an item in it.
    static void choose(QComboBox* box, int index)
    {
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(index, 0)).center());
        QApplication::processEvents();
    }

    static QStringList members(const frmBatch& w)
    {
        QStringList out;
        for (int i = 0; i < w.lstComp->count(); ++i)
            out << w.lstComp->item(i)->text();
        return out;
    }

    // Runs `act` while another desktop holds the batch table locked (on
    // SQLite the whole file), this desktop waiting for a lock only briefly.
    static void whileBatchesLocked(const std::function<void()>& act)
    {
        const bool pg = con().engine() == db::Engine::Postgres;
        auto other = otherDesktop();
        ASSERT_TRUE(db::exec(*other, pg ? "BEGIN" : "BEGIN EXCLUSIVE")) << other->lastError().toStdString();
        if (pg) {
            ASSERT_TRUE(db::exec(*other, "LOCK TABLE tblbatchmain IN ACCESS EXCLUSIVE MODE"));
        }
        ASSERT_TRUE(db::exec(con(), pg ? "SET lock_timeout = 300" : "PRAGMA busy_timeout = 300"));
        act();
        EXPECT_TRUE(db::exec(*other, "ROLLBACK"));
        EXPECT_TRUE(db::exec(con(), pg ? "SET lock_timeout = 10000" : "PRAGMA busy_timeout = 10000"));
    }

    static QStringList stored()
    {
        QStringList out;
        db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT compautokey, batchname, partyname FROM tblbatchmain ORDER BY batchAutokey"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.text(0) + '|' + rs.text(1) + '|' + rs.text(2);
        return out;
    }
};

} // namespace

TEST_F(NamedBatchTest, MembersAreAddedUnderTheNameInCapitals)
{
    // Another company's batch of the same name stays out of sight.
    ASSERT_TRUE(addBatchMember(con(), 2, "rent", "OTHER CO PAYEE"));
    openAndDrive([&](frmBatch& w) {
        EXPECT_EQ(w.cmbComp->count(), 3) << "the company's payees";
        EXPECT_EQ(w.cmbBatch->count(), 0);
        EXPECT_TRUE(members(w).isEmpty());

        // Nothing without a name or a payee.
        typeInto(w.cmbComp, "ACME TRADING");
        click(w.Command1);
        typeInto(w.cmbBatch, "rent");
        w.cmbComp->setEditText(QString());
        click(w.Command1);
        EXPECT_TRUE(stored() == QStringList{"2|RENT|OTHER CO PAYEE"});

        for (const char* payee : {"ACME TRADING", "O'Neil & Sons", "ACME TRADING"}) {
            w.cmbComp->setEditText(QString());
            typeInto(w.cmbComp, payee);
            EXPECT_EQ(w.cmbComp->currentText(), payee);
            click(w.Command1);
        }
        EXPECT_EQ(members(w), (QStringList{"ACME TRADING", "ACME TRADING", "O'Neil & Sons"}));
        EXPECT_EQ(w.cmbBatch->count(), 0) << "a new name is listed from the next opening on";
    });
    EXPECT_EQ(stored(), (QStringList{"2|RENT|OTHER CO PAYEE", "1|RENT|ACME TRADING", "1|RENT|O'Neil & Sons",
                                     "1|RENT|ACME TRADING"}));
    // Found by its name in any case, by each company for itself.
    QString failed;
    EXPECT_EQ(batchMembers(con(), 1, "rent", &failed), (QStringList{"ACME TRADING", "O'Neil & Sons", "ACME TRADING"}));
    EXPECT_EQ(batchMembers(con(), 2, "Rent", &failed), QStringList{"OTHER CO PAYEE"});
    EXPECT_EQ(failed, "");
    EXPECT_EQ(batchNames(con(), 1, &failed), QStringList{"RENT"});

    openAndDrive([&](frmBatch& w) {
        ASSERT_EQ(w.cmbBatch->count(), 1);
        EXPECT_EQ(w.cmbBatch->currentText(), "") << "the box starts empty";
        // Typing a name does not show its members; choosing it from the list does.
        typeInto(w.cmbBatch, "rent");
        EXPECT_TRUE(members(w).isEmpty());
        choose(w.cmbBatch, 0);
        EXPECT_EQ(w.cmbBatch->currentText(), "RENT");
        EXPECT_EQ(members(w).size(), 3);
    });
}

TEST_F(NamedBatchTest, DeleteAsksThenRemovesEveryRowOfThePayee)
{
    for (const char* payee : {"ACME TRADING", "Beta Supplies", "ACME TRADING"})
        ASSERT_TRUE(addBatchMember(con(), 1, "WAGES", payee));
    openAndDrive([&](frmBatch& w) {
        choose(w.cmbBatch, 0);
        ASSERT_EQ(members(w).size(), 3);

        // Nothing selected: nothing removed, nothing asked.
        click(w.Command2);
        EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());

        QListWidgetItem* acme = w.lstComp->findItems("ACME TRADING", Qt::MatchExactly).front();
        QTest::mouseClick(w.lstComp->viewport(), Qt::LeftButton, {}, w.lstComp->visualItemRect(acme).center());
        pvtest::dialogs().answers = {dlg::Answer::No};
        click(w.Command2);
        EXPECT_EQ(pvtest::dialogs().lastText(), w.lblDelete->text());
        EXPECT_EQ(members(w).size(), 3);

        acme = w.lstComp->findItems("ACME TRADING", Qt::MatchExactly).front();
        QTest::mouseClick(w.lstComp->viewport(), Qt::LeftButton, {}, w.lstComp->visualItemRect(acme).center());
        pvtest::dialogs().answers = {dlg::Answer::Yes};
        click(w.Command2);
        EXPECT_EQ(members(w), QStringList{"Beta Supplies"});
    });
    EXPECT_EQ(stored(), QStringList{"1|WAGES|Beta Supplies"});
}

// A member added or removed, cut after the server took its statement (which
// commits by itself): the server carried it out, so the window says only
// that whether it was is not known, never first that the batch could not be
// changed (a clerk trusting that line adds the payee again, and every cheque
// run of the batch then pays him twice).
TEST_F(NamedBatchTest, AChangeCutAfterTheServerTookItIsSaidNotKnownAlone)
{
    if (con().engine() != db::Engine::Postgres)
        GTEST_SKIP() << "only a server can fall silent";
    const pvtest::AskedSoon soon;
    const struct {
        const char* name;
        QByteArray silentAfter;   // the payee, sent with the statement's values alone
        std::function<void(frmBatch&)> act;
        bool asks;           // a question comes first
        QStringList after;   // the batch's members once the server is back
    } cases[] = {
        {"Add", "ACME TRADING",
         [](frmBatch& w) {
             typeInto(w.cmbBatch, "wages");
             typeInto(w.cmbComp, "ACME TRADING");
             click(w.Command1);
         },
         false, {"1|WAGES|Beta Supplies", "1|WAGES|ACME TRADING"}},
        {"Delete", "Beta Supplies",
         [](frmBatch& w) {
             choose(w.cmbBatch, 0);
             QListWidgetItem* beta = w.lstComp->findItems("Beta Supplies", Qt::MatchExactly).front();
             QTest::mouseClick(w.lstComp->viewport(), Qt::LeftButton, {}, w.lstComp->visualItemRect(beta).center());
             pvtest::dialogs().answers = {dlg::Answer::Yes};
             click(w.Command2);
         },
         true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db::exec(con(), "DELETE FROM tblbatchmain"));
        ASSERT_TRUE(addBatchMember(con(), 1, "WAGES", "Beta Supplies"));
        std::optional<pvtest::ThroughRelay> relay;
        relay.emplace();
        relay->relay().freezeAfter(c.silentAfter);
        pvtest::dialogs().clear();
        openAndDrive(c.act);
        EXPECT_TRUE(relay->relay().frozen());
        EXPECT_FALSE(relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        QStringList texts = pvtest::dialogs().texts();
        if (c.asks && !texts.isEmpty()) {
            EXPECT_EQ(texts.takeFirst(), "Do you want to remove this payee from the batch?");
        }
        ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        EXPECT_EQ(texts[0], con().commitUnknownText());
        relay.reset();
        ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
        EXPECT_EQ(stored(), c.after) << "the server carried it out, once";
    }
}

TEST_F(NamedBatchTest, TheBatchModeOfTheBatchWindowsSeedsARowPerMember)
{
    for (const char* payee : {"ACME TRADING", "Beta Supplies"})
        ASSERT_TRUE(addBatchMember(con(), 1, "WAGES", payee));
    auto& w = open<frmNBatch>();
    // The option is not shown; the program selects it as the user would.
    w.optBatch->click();
    EXPECT_FALSE(w.txtNo->isVisibleTo(&w));
    ASSERT_EQ(w.cmbBatch->count(), 1);
    choose(w.cmbBatch, 0);
    type(w.txtAmt, "250");
    type(w.txtCno, "000300");
    w.dt->setDate(QDate(2026, 1, 31));
    click(w.Command3);
    EXPECT_EQ(column(w, colPayee), (QStringList{"ACME TRADING", "Beta Supplies"}));
    EXPECT_EQ(column(w, colNumber), (QStringList{"000300", "000301"}));
    EXPECT_EQ(column(w, colChequeDate), (QStringList{"31-01-2026", "28-02-2026"}));
    EXPECT_EQ(column(w, colAmount), (QStringList{"250.00", "250.00"}));

    // A name that is no batch gives no rows; activation keeps the mode.
    w.cmbBatch->setEditText("NOBODY");
    click(w.Command3);
    EXPECT_EQ(w.FG->rows(), 1);
    w.Form_Activate();
    EXPECT_EQ(w.cmbBatch->itemText(0), "WAGES");
}

// A batch whose members cannot be read (another desktop holding the batch
// table locked; on a server also the server stopped or silent) is said so
// in the connection's words at every reader, and none shows it as an empty
// batch: Batch Printing's and Manual Batch's Set Data leave the grid's rows
// as they were, Create New Batch's list keeps the batch it showed, its name
// too.
TEST_F(NamedBatchTest, MembersThatCannotBeReadAreSaidAndNoReaderShowsAnEmptyBatch)
{
    for (const char* payee : {"ACME TRADING", "Beta Supplies", "ZETA STORES"})
        ASSERT_TRUE(addBatchMember(con(), 1, "WAGES", payee));
    ASSERT_TRUE(addBatchMember(con(), 1, "RENT", "ACME TRADING"));
    const bool pg = con().engine() == db::Engine::Postgres;
    const pvtest::AskedSoon soon;
    enum class Away { Locked, Stopped, Silent };
    std::vector<Away> aways{Away::Locked};
    if (pg)
        aways.insert(aways.end(), {Away::Stopped, Away::Silent});
    enum class Reader { BatchPrinting, ManualBatch, CreateNewBatch };
    const std::pair<Reader, const char*> readers[] = {{Reader::BatchPrinting, "Batch Printing"},
                                                      {Reader::ManualBatch, "Manual Batch"},
                                                      {Reader::CreateNewBatch, "Create New Batch"}};
    const QString wagesNotRead = "The members of the batch \"WAGES\" could not be read.\n";
    const QString rentNotRead = "The members of the batch \"RENT\" could not be read.\n";
    const QStringList wages{"ACME TRADING", "Beta Supplies", "ZETA STORES"};
    for (const auto& [reader, readerName] : readers)
        for (const Away away : aways) {
            const char* awayName = away == Away::Locked ? "locked" : away == Away::Stopped ? "stopped" : "silent";
            SCOPED_TRACE(std::string(readerName) + ", " + awayName);
            std::optional<pvtest::ThroughRelay> relay;
            if (away == Away::Silent)
                relay.emplace();
            QString said;
            // While the members cannot be read: the other desktop's lock,
            // waited for briefly, or the server gone.
            const auto unreadable = [&](const std::function<void()>& act) {
                pvtest::dialogs().clear();
                if (away == Away::Locked) {
                    whileBatchesLocked(act);
                } else {
                    const pvtest::ServerAway gone(relay ? &*relay : nullptr);
                    act();
                }
                said = pvtest::dialogs().texts().join("\n---\n");
            };
            const auto expectSaid = [&](const QString& notRead) {
                EXPECT_TRUE(said.startsWith(notRead)) << said.toStdString();
                if (away == Away::Locked)
                    EXPECT_TRUE(said.contains("is busy")) << said.toStdString();
                else
                    EXPECT_EQ(said, notRead + con().lostServerText());
            };
            switch (reader) {
            case Reader::BatchPrinting: {
                auto& w = open<frmNBatch>();
                w.optBatch->click();
                type(w.txtAmt, "250");
                choose(w.cmbBatch, w.cmbBatch->findText("WAGES"));
                click(w.Command3);
                const QVector<QStringList> before = w.gridRows();
                ASSERT_EQ(column(w, colPayee), wages);
                unreadable([&] { click(w.Command3); });
                expectSaid(wagesNotRead);
                EXPECT_EQ(w.gridRows(), before) << "the grid as it was";
                break;
            }
            case Reader::ManualBatch: {
                installBatchWindows();
                pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::ManualBatch, nullptr);
                frmManual& w = form<frmManual>();
                // The batch box is not shown; the program chooses as the user would.
                w.cmbBatch->setCurrentIndex(w.cmbBatch->findText("WAGES"));
                type(w.txtAmt, "250");
                click(w.Command3);
                const QVector<QStringList> before = w.gridRows();
                ASSERT_EQ(before.size(), 3);
                unreadable([&] { click(w.Command3); });
                expectSaid(wagesNotRead);
                EXPECT_EQ(w.gridRows(), before) << "the grid as it was";
                break;
            }
            case Reader::CreateNewBatch:
                openAndDrive([&](frmBatch& w) {
                    choose(w.cmbBatch, w.cmbBatch->findText("WAGES"));
                    ASSERT_EQ(members(w), wages);
                    unreadable([&] { choose(w.cmbBatch, w.cmbBatch->findText("RENT")); });
                    expectSaid(rentNotRead);
                    EXPECT_EQ(members(w), wages) << "the list as it was";
                    EXPECT_EQ(w.cmbBatch->currentText(), "WAGES") << "the name of the batch the list shows";
                });
                break;
            }
            Forms::unload<frmNBatch>();
            Forms::unload<frmManual>();
            pv::cheque::setBatchWindowOpener({});
            relay.reset();
            ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
        }
}

// The batch names that cannot be read are said at every reader, never
// listed as a company without batches. Batch Printing reads them at each
// activation in batch mode, and the box that says a failure activates the
// window again when it closes: said once for the failure, no loop, the box
// keeping the names it showed; a click of the option from the payees says it
// each time and leaves the payees and their mode. Manual Batch and Create New
// Batch read them as they open (there the server falls silent at that read):
// said once, nothing else asked of the server.
TEST_F(NamedBatchTest, BatchNamesThatCannotBeReadAreSaidAtEveryReaderAndNeverLoop)
{
    for (const char* payee : {"ACME TRADING", "Beta Supplies"})
        ASSERT_TRUE(addBatchMember(con(), 1, "WAGES", payee));
    ASSERT_TRUE(addBatchMember(con(), 1, "RENT", "ACME TRADING"));
    const bool pg = con().engine() == db::Engine::Postgres;
    const pvtest::AskedSoon soon;
    enum class Away { Locked, Stopped, SilentAtTheRead };
    const QStringList names{"RENT", "WAGES"};
    const QString notRead = "The names of the batches could not be read.\n";
    const auto listed = [](const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    enum class Road { Activation, ClickFromPayees, ManualBatch, CreateNewBatch };
    struct Case {
        const char* name;
        Road road;
        Away away;
    };
    std::vector<Case> cases{{"Batch Printing activated, locked", Road::Activation, Away::Locked},
                            {"Batch Printing's option clicked, locked", Road::ClickFromPayees, Away::Locked}};
    if (pg) {
        cases.push_back({"Batch Printing activated, stopped", Road::Activation, Away::Stopped});
        cases.push_back({"Batch Printing's option clicked, stopped", Road::ClickFromPayees, Away::Stopped});
        cases.push_back({"Manual Batch opened, silent at the read", Road::ManualBatch, Away::SilentAtTheRead});
        cases.push_back({"Create New Batch opened, silent at the read", Road::CreateNewBatch, Away::SilentAtTheRead});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<pvtest::ThroughRelay> relay;
        if (c.away == Away::SilentAtTheRead)
            relay.emplace();
        QString said;
        int shown = 0;
        const auto unreadable = [&](const std::function<void()>& act) {
            pvtest::dialogs().clear();
            if (c.away == Away::Locked) {
                whileBatchesLocked(act);
            } else if (c.away == Away::SilentAtTheRead) {
                relay->relay().freezeOn("DISTINCT batchname");
                act();
                EXPECT_TRUE(relay->relay().frozen()) << "the names were asked for";
            } else {
                const pvtest::StoppedServer stopped;
                act();
            }
            said = pvtest::dialogs().texts().join("\n---\n");
            shown = int(pvtest::dialogs().messages.size());
        };
        const auto expectSaidOnce = [&] {
            EXPECT_EQ(shown, 1) << said.toStdString();
            EXPECT_TRUE(said.startsWith(notRead)) << said.toStdString();
            if (c.away == Away::Locked)
                EXPECT_TRUE(said.contains("is busy")) << said.toStdString();
            else
                EXPECT_EQ(said, notRead + con().lostServerText());
        };
        // The box that says it, closed, makes the window active again: here
        // while it is still up, the hardest case for a loop (bounded, so
        // that a loop fails rather than hangs).
        const auto reactivating = [&](BatchWindow& w) {
            int depth = 0;
            pvtest::dialogs().whileShown = [&w, depth](const dlg::Message&) mutable {
                if (++depth < 5)
                    w.Form_Activate();
            };
        };
        switch (c.road) {
        case Road::Activation: {
            auto& w = open<frmNBatch>();
            w.optBatch->click();
            ASSERT_EQ(listed(w.cmbBatch), names);
            unreadable([&] {
                reactivating(w);
                w.Form_Activate();
                // Shown again later, the server still away: the failure was said.
                w.Form_Activate();
            });
            pvtest::dialogs().whileShown = {};
            expectSaidOnce();
            EXPECT_EQ(listed(w.cmbBatch), names) << "the names it showed";
            EXPECT_TRUE(w.optBatch->isChecked());
            // The server back: read again at the next activation, and a later
            // failure is said again.
            relay.reset();
            ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
            pvtest::dialogs().clear();
            w.Form_Activate();
            EXPECT_EQ(listed(w.cmbBatch), names);
            EXPECT_TRUE(pvtest::dialogs().messages.isEmpty());
            if (c.away == Away::Locked) {
                unreadable([&] { w.Form_Activate(); });
                expectSaidOnce();
            }
            break;
        }
        case Road::ClickFromPayees: {
            auto& w = open<frmNBatch>();
            const QStringList payees = listed(w.cmbBatch);
            ASSERT_FALSE(payees.isEmpty());
            unreadable([&] {
                reactivating(w);
                click(w.optBatch);
            });
            pvtest::dialogs().whileShown = {};
            expectSaidOnce();
            EXPECT_EQ(listed(w.cmbBatch), payees) << "the payees it showed";
            EXPECT_TRUE(w.OptCompany->isChecked()) << "the mode of what the box shows";
            EXPECT_TRUE(w.txtNo->isVisibleTo(&w));
            break;
        }
        case Road::ManualBatch:
            unreadable([&] {
                installBatchWindows();
                pv::cheque::openBatchWindow(pv::cheque::BatchWindowKind::ManualBatch, nullptr);
            });
            expectSaidOnce();
            EXPECT_EQ(form<frmManual>().cmbBatch->count(), 0);
            break;
        case Road::CreateNewBatch:
            unreadable([&] {
                openAndDrive([&](frmBatch& w) {
                    EXPECT_EQ(w.cmbBatch->count(), 0);
                    EXPECT_TRUE(members(w).isEmpty());
                });
            });
            expectSaidOnce();
            break;
        }
        Forms::unload<frmNBatch>();
        Forms::unload<frmManual>();
        pv::cheque::setBatchWindowOpener({});
        EXPECT_FALSE(relay && relay->relay().gaveUp()) << "given up by the program, not by the test's patience";
        relay.reset();
        ASSERT_TRUE(openMainConnection()) << con().lastError().toStdString();
    }
}

TEST_F(NamedBatchTest, EveryBatchWindowHasItsSectionInBothLanguageFiles)
{
    for (const char* file : {"English_lng.ini", "Arabic_lng.ini"}) {
        pvtest::expectLanguageSection(form<frmNBatch>(), file);
        pvtest::expectLanguageSection(form<frmBPrint>(), file, {"Command3"});
        pvtest::expectLanguageSection(form<frmBatch>(), file);
        pvtest::expectLanguageSection(form<frmManual>(), file);
        pvtest::expectLanguageSection(form<frmAmount>(), file);
    }
}

// In Arabic the row editor's captions stand one over each box, each drawn
// within the part of the window its box takes.
TEST_F(NamedBatchTest, TheRowEditorsCaptionsStandOverTheirBoxesInArabic)
{
    pv::session().languageFiles = {{"English", "English_lng.ini"}, {"Arabic", "Arabic_lng.ini"}};
    pv::session().uiLanguageIndex = 1;
    frmAmount& w = form<frmAmount>();
    w.show();
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    const QWidget* boxes[] = {w.cmbComp, w.txtCno, w.dt, w.txtAmt};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QLabel* caption = w.Label1[i];
        ASSERT_FALSE(caption->text().isEmpty());
        EXPECT_TRUE(caption->text().isRightToLeft()) << caption->text().toStdString();
        const QRect box = boxes[i]->geometry();
        EXPECT_GE(caption->x(), box.left() - 2);
        EXPECT_LE(caption->geometry().right(), box.right() + 2);
        // The caption's ink (its dark pixels) starts at the left of its box,
        // as placed.
        int firstInk = -1;
        const QRect area = caption->geometry();
        for (int x = area.left(); x <= area.right() && firstInk < 0; ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (qGray(shot.pixel(x, y)) < 96) {
                    firstInk = x;
                    break;
                }
        EXPECT_GE(firstInk, box.left());
        EXPECT_LT(firstInk, box.left() + 8) << "the caption kept the left of its box";
    }
}
