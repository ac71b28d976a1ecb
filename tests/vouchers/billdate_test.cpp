// Bill dates pasted into "Create Cheque+PV" as the desktop writes them are
// the dates the desktop means, shown and stored so. The suite runs again on
// desktops of several locales (the process's LC_ALL, see CMakeLists.txt).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "core/selectedaccount.h"
#include "platform/grid.h"
#include "scripted_dialogs.h"
#include "vouchers/frmPVCh.h"
#include "vouchers_fixture.h"

using namespace pv;

namespace {

class BillDateTest : public pvtest::VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        account("HUN-1");
        setSelectedAccountReader({});
    }
};

} // namespace

TEST_F(BillDateTest, BillDatesPastedAsTheDesktopWritesThemAreStoredAsMeant)
{
    const QLocale desktop = QLocale::system();
    // When LC_ALL is set, the desktop locale must really follow it, or the run would test another
    // locale; the part before '.' drops the encoding, "de_DE.UTF-8" giving "de_DE".
    if (const QByteArray lcAll = qgetenv("LC_ALL"); !lcAll.isEmpty()) {
        ASSERT_EQ(desktop.name(), QString::fromLatin1(lcAll).section(QLatin1Char('.'), 0, 0));
    }
    // Two variants of the short format: "dd.MM.yy" keeps twoDigits and gives fourDigits
    // "dd.MM.yyyy"; "M/d/yyyy" gives twoDigits "M/d/yy" and keeps fourDigits.
    QString twoDigits = desktop.dateFormat(QLocale::ShortFormat), fourDigits = twoDigits;
    twoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    if (!fourDigits.contains(QStringLiteral("yyyy")))
        fourDigits.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    struct Line {
        QString text;
        QString meant;
    };
    // Each expected date is in the grid's dd-MM-yyyy form; the two-digit year of 2029 must still
    // read as 2029.
    std::vector<Line> lines{
        {desktop.toString(QDate(2026, 3, 4), QLocale::ShortFormat), "04-03-2026"},
        {desktop.toString(QDate(2026, 12, 31), QLocale::ShortFormat), "31-12-2026"},
        {desktop.toString(QDate(2026, 3, 4), twoDigits), "04-03-2026"},
        {desktop.toString(QDate(2026, 3, 4), fourDigits), "04-03-2026"},
        {desktop.toString(QDate(2029, 1, 2), twoDigits), "02-01-2029"},
        {desktop.toString(QDate(2026, 3, 4), QLocale::LongFormat), "04-03-2026"},
    };
    // A desktop that writes the day, the month and the year in that order
    // reads them with "/" between too, whatever its own separator: the
    // bill's date, never today's.
    const QString shortForm = desktop.dateFormat(QLocale::ShortFormat);
    // The first d, M and y are compared by position: "dd.MM.yyyy" gives 0, 3, 6 and adds the slash
    // line, while "M/d/yy" does not.
    if (shortForm.indexOf('d') < shortForm.indexOf('M') && shortForm.indexOf('M') < shortForm.indexOf('y'))
        lines.push_back({"31/12/2026", "31-12-2026"});
    // One tab-separated row per line, date second, each ending in CRLF.
    QString block;
    for (const auto& l : lines)
        block += "B\t" + l.text + "\tItem\t10\r\n";

    frmPVCh& w = form<frmPVCh>();
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    w.Form_Activate();
    w.lblBank->setFocus();
    w.lblBank->setCurrentIndex(w.lblBank->findText("HUN-1"));
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it is
    // emitted by hand.
    emit w.lblBank->activated(w.lblBank->currentIndex());
    w.txtPay->setFocus();
    type("Payee D");
    QApplication::clipboard()->setText(block);
    QTest::mouseClick(w.Command10, Qt::LeftButton);
    // Row 0 is the heading, so each pasted line adds exactly one row below it.
    ASSERT_EQ(w.FG->rows(), int(lines.size()) + 1);
    for (int r = 1; r < w.FG->rows(); ++r)
        EXPECT_EQ(w.FG->textMatrix(r, 2), lines[r - 1].meant) << "pasted \"" << lines[r - 1].text.toStdString() << "\"";

    // Cleared so that a failure below lists only the dialogs shown by the save.
    pvtest::dialogs().clear();
    QTest::mouseClick(w.cmd, Qt::LeftButton);
    ASSERT_FALSE(w.lblRef->text().isEmpty()) << pvtest::dialogs().texts().join('|').toStdString();
    // The stored dates are read through a separate connection, not the window's own.
    const std::unique_ptr<db::Connection> other = otherDesktop();
    db::RecordSet rs(*other);
    // Ordered by pvkey so the stored dates line up with the pasted order.
    ASSERT_TRUE(rs.open("SELECT billdate FROM tblPVDet WHERE pvauto = ? ORDER BY pvkey", {w.lblRef->text().toLongLong()}));
    QStringList stored, meant;
    for (; !rs.eof(); rs.moveNext())
        stored << rs.text(0);
    for (const auto& l : lines)
        meant << l.meant;
    EXPECT_EQ(stored, meant);
}
