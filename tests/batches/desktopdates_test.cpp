// Cheque dates pasted or imported into the batch windows as the desktop
// writes them are the dates the desktop means: shown, stored by "Just Add To
// PDC" and printed on the leaf by "Start Printing" (real cheque window,
// preview and PDF printer). The suite runs again on desktops of several
// locales (the process's LC_ALL, see CMakeLists.txt).
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include "batches/series.h"
#include "platform/spreadsheet.h"
#include "printrun_fixture.h"

using namespace pv;
using namespace pv::batches;

namespace {

class DesktopDatesTest : public pvtest::HeldRunTest {
protected:
    struct Written {
        QString text;
        QDate date;
    };
    // Dates as this desktop writes them: its short form, with a two-digit
    // year and with a four-digit one, and its long form.
    static QVector<Written> desktopDates()
    {
        const QLocale desktop = QLocale::system();
        const QString shortForm = desktop.dateFormat(QLocale::ShortFormat);
        QString twoDigits = shortForm, fourDigits = shortForm;
        twoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
        if (!fourDigits.contains(QStringLiteral("yyyy")))
            fourDigits.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        QVector<Written> out;
        for (const QDate& date : {QDate(2026, 3, 4), QDate(2026, 12, 31), QDate(2029, 1, 2), QDate(2026, 11, 7)})
            out << Written{desktop.toString(date, QLocale::ShortFormat), date};
        out << Written{desktop.toString(QDate(2026, 3, 4), twoDigits), QDate(2026, 3, 4)}
            << Written{desktop.toString(QDate(2026, 3, 4), fourDigits), QDate(2026, 3, 4)}
            << Written{desktop.toString(QDate(2026, 3, 4), QLocale::LongFormat), QDate(2026, 3, 4)};
        return out;
    }

    // One line a case, cheque numbers from `first`.
    static QString pasted(const QVector<Written>& dates, int first)
    {
        QString text;
        for (int i = 0; i < dates.size(); ++i)
            text += QStringLiteral("ACME TRADING\t%1\t%2\tREF\t10\r\n").arg(dates[i].text).arg(first + i);
        return text;
    }

    static QStringList shown(const QVector<Written>& dates)
    {
        QStringList out;
        for (const Written& w : dates)
            out << dateText(w.date);
        return out;
    }

    static QStringList chequeDates(const BatchWindow& w)
    {
        QStringList out;
        for (int r = 1; r < w.FG->rows(); ++r)
            out << w.FG->textMatrix(r, colChequeDate);
        return out;
    }

    // The stored cheque dates of the account, by number (ISO).
    QStringList storedDates() const
    {
        QStringList out;
        db::RecordSet rs(con());
        EXPECT_TRUE(rs.open("SELECT cdate FROM tblChequeDet WHERE AccAutokey = ? ORDER BY cno", {acc}));
        for (; !rs.eof(); rs.moveNext())
            out << rs.date(0).toString(Qt::ISODate);
        return out;
    }

    static QStringList datesOf(const QVector<Written>& dates)
    {
        QStringList out;
        for (const Written& w : dates)
            out << w.date.toString(Qt::ISODate);
        return out;
    }

    template <class W>
    static W& openTwin()
    {
        W& w = form<W>();
        w.showModeless();
        w.Form_Activate();
        QApplication::processEvents();
        return w;
    }
};

} // namespace

TEST_F(DesktopDatesTest, DatesPastedAsTheDesktopWritesThemAreShownStoredAndPrintedAsMeant)
{
    // The desktop is the one the run was registered for.
    if (const QByteArray lcAll = qgetenv("LC_ALL"); !lcAll.isEmpty()) {
        ASSERT_EQ(QLocale::system().name(), QString::fromLatin1(lcAll).section(QLatin1Char('.'), 0, 0));
    }
    const QVector<Written> dates = desktopDates();
    const QString text = pasted(dates, 501);

    // "Paste Excel Values" in both twins.
    QGuiApplication::clipboard()->setText(text);
    frmBPrint& import = openTwin<frmBPrint>();
    QTest::mouseClick(import.Command9, Qt::LeftButton);
    EXPECT_EQ(chequeDates(import), shown(dates));
    Forms::unload<frmBPrint>();
    frmNBatch& w = openTwin<frmNBatch>();
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    EXPECT_EQ(chequeDates(w), shown(dates));

    // "Just Add To PDC" stores each cheque on the date meant.
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    QTest::mouseClick(w.Command6, Qt::LeftButton);
    EXPECT_EQ(storedDates(), datesOf(dates)) << pvtest::dialogs().lastText().toStdString();

    // "Start Printing", recorded: each leaf and its row carry the date meant.
    freshCase();
    QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    if (!w.Check1->isChecked())
        QTest::mouseClick(w.Check1, Qt::LeftButton);
    w.Timer1->setInterval(1);
    pvtest::dialogs().clear();
    press(w, int(dates.size()), [] { return true; });
    EXPECT_EQ(storedDates(), datesOf(dates)) << pvtest::dialogs().lastText().toStdString();
    const QVector<pvtest::PdfPage> pages = pvtest::printedPages(pdf);
    ASSERT_EQ(pages.size(), dates.size());
    for (int i = 0; i < dates.size(); ++i)
        EXPECT_NE(pages[i].find(dateText(dates[i].date)), nullptr)
            << "leaf " << i + 1 << " of \"" << dates[i].text.toStdString() << "\" lacks " << dateText(dates[i].date).toStdString();
}

// A date written in the other order of day and month than the desktop's is
// no date: kept as pasted and refused naming its row, never read swapped.
TEST_F(DesktopDatesTest, ADateInTheOtherOrderIsRefusedNamingItsRow)
{
    const QLocale desktop = QLocale::system();
    QString swapped = desktop.dateFormat(QLocale::ShortFormat);
    for (QChar& c : swapped)
        c = c == u'd' ? u'M' : c == u'M' ? u'd' : c;
    if (!swapped.contains(QStringLiteral("yyyy")))
        swapped.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    const QString text = desktop.toString(QDate(2026, 12, 31), swapped);
    frmNBatch& w = openTwin<frmNBatch>();
    QGuiApplication::clipboard()->setText(pasted({{desktop.toString(QDate(2026, 3, 4), QLocale::ShortFormat),
                                                   QDate(2026, 3, 4)},
                                                  {text, {}}},
                                                 701));
    QTest::mouseClick(w.Command9, Qt::LeftButton);
    EXPECT_EQ(chequeDates(w), (QStringList{"04-03-2026", text}));
    pvtest::dialogs().clear();
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    QTest::mouseClick(w.Command6, Qt::LeftButton);
    EXPECT_EQ(pvtest::dialogs().lastText(), w.lbl[0]->text() + "\nRow 2: the cheque date \"" + text + "\" cannot be read.");
    EXPECT_EQ(storedDates(), QStringList{});
}

// A workbook's text cell holding a date as the desktop writes it is read as
// a pasted one; a date cell is the date it holds.
TEST_F(DesktopDatesTest, AnImportedSheetsDateTextsAreReadAsTheDesktopMeansThem)
{
    const QVector<Written> dates = desktopDates();
    const QString path = QDir(pvtest::tempDir()).filePath("dates.xlsx");
    {
        sheet::WorkbookWriter book(path);
        ASSERT_TRUE(book.setSheetName("Cheques"));
        for (int r = 0; r <= dates.size(); ++r) {
            book.writeText(r, 0, "ACME TRADING");
            if (r < dates.size())
                book.writeText(r, 1, dates[r].text);
            else
                book.writeDate(r, 1, QDate(2026, 3, 4));
            book.writeNumber(r, 3, 601 + r);
            book.writeNumber(r, 5, 10);
        }
        ASSERT_TRUE(book.save());
    }
    frmNBatch& w = openTwin<frmNBatch>();
    pvtest::dialogs().files = {path};
    w.Command8->click();   // the import's buttons are not shown: pressed as the program would
    w.Combo1->setCurrentIndex(0);
    w.Command7->click();
    EXPECT_EQ(chequeDates(w), shown(dates) << "04-03-2026");
    pvtest::dialogs().answers = {dlg::Answer::Yes};
    QTest::mouseClick(w.Command6, Qt::LeftButton);
    EXPECT_EQ(storedDates(), datesOf(dates) << "2026-03-04");
}
