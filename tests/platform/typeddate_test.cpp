// The one reader of typed and pasted dates: the desktop's own forms in its own
// order of day and month, two-digit years in the desktops' window, the
// program's and ISO forms, nothing read in the other order. The suite runs
// again on desktops of several locales (the process's LC_ALL, see
// CMakeLists.txt): the grid editor's date cell reads what that desktop writes.
#include <QApplication>
#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/grideditor.h"
#include "platform/typeddate.h"
#include "qstringprint.h"

using namespace pv;

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace

TEST(TypedDate, EachDesktopsFormsInItsOwnOrderAndYearsInTheDesktopsWindow)
{
    struct Case {
        const char* locale;
        const char16_t* text;
        QDate date;   // invalid: no date
    };
    const Case cases[] = {
        // month first ("M/d/yy"): a four-digit year too, never read day first
        {"en_US", u"3/4/26", d(2026, 3, 4)},
        {"en_US", u"3/4/2026", d(2026, 3, 4)},
        {"en_US", u"03/04/2026", d(2026, 3, 4)},
        {"en_US", u"12/31/26", d(2026, 12, 31)},
        {"en_US", u"13/4/2026", {}},
        {"en_US", u"31/12/26", {}},
        {"en_US", u"Wednesday, March 4, 2026", d(2026, 3, 4)},
        {"en_US", u"wednesday, march 4, 2026", d(2026, 3, 4)},
        {"en_US", u"Tuesday, March 4, 2026", {}},   // that day is a Wednesday
        // the window of two-digit years
        {"en_US", u"1/2/00", d(2000, 1, 2)},
        {"en_US", u"1/2/29", d(2029, 1, 2)},
        {"en_US", u"1/2/30", d(1930, 1, 2)},
        {"en_US", u"1/2/99", d(1999, 1, 2)},
        {"en_US", u"1/2/026", {}},
        // the program's own form and ISO on every desktop
        {"en_US", u"04-03-2026", d(2026, 3, 4)},
        {"en_US", u" 2026-03-04 ", d(2026, 3, 4)},
        {"en_US", u"soon", {}},
        {"en_US", u"", {}},
        // day first ("dd/MM/yy")
        {"en_IN", u"04/03/26", d(2026, 3, 4)},
        {"en_IN", u"4/3/2026", d(2026, 3, 4)},
        {"en_IN", u"31/12/26", d(2026, 12, 31)},
        {"en_IN", u"12/31/2026", {}},
        {"en_IN", u"Wednesday, 4 March, 2026", d(2026, 3, 4)},
        {"de_DE", u"04.03.26", d(2026, 3, 4)},
        {"de_DE", u"4.3.2026", d(2026, 3, 4)},
        {"de_DE", u"04/03/26", {}},
        // a desktop writing the day, the month and the year in that order
        // reads them with "/" between too, four-digit years only, as always
        {"de_DE", u"04/03/2026", d(2026, 3, 4)},
        {"de_DE", u"31/12/2026", d(2026, 12, 31)},
        {"de_DE", u"12/31/2026", {}},
        {"ru_RU", u"4/3/2026", d(2026, 3, 4)},
        {"nl_NL", u"04/03/2026", d(2026, 3, 4)},
        {"nl_NL", u"04/03/26", {}},
        // ... and a desktop writing the year first never reads the day before the month
        {"ja_JP", u"04/03/2026", {}},
        {"en_ZA", u"04/03/2026", {}},
        {"sv_SE", u"04/03/2026", {}},
        {"de_DE", u"Mittwoch, 4. M\u00E4rz 2026", d(2026, 3, 4)},
        {"en_GB", u"04/03/2026", d(2026, 3, 4)},
        {"en_GB", u"04/03/26", d(2026, 3, 4)},
        {"en_GB", u"Wednesday, 4 March 2026", d(2026, 3, 4)},
        {"en_GB", u"04-03-26", {}},   // the program's form has four-digit years
        // a desktop whose short form is the program's or ISO's: its own
        // two-digit years too, in its own order
        {"nl_NL", u"04-03-26", d(2026, 3, 4)},
        {"nl_NL", u"04-03-2026", d(2026, 3, 4)},
        {"nl_NL", u"31-12-99", d(1999, 12, 31)},
        {"sv_SE", u"26-03-04", d(2026, 3, 4)},
        {"sv_SE", u"2026-03-04", d(2026, 3, 4)},
        {"sv_SE", u"04-03-26", d(2004, 3, 26)},
        // digits of the desktop's script, direction marks and all
        {"ar_EG", u"\u0664\u200F/\u0663\u200F/\u0662\u0660\u0662\u0666", d(2026, 3, 4)},
    };
    for (const Case& c : cases) {
        const DateForms forms{QLocale(QString::fromLatin1(c.locale))};
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(c.locale), text).toStdString());
        const auto read = forms.read(text);
        if (c.date.isValid()) {
            ASSERT_TRUE(read);
            EXPECT_EQ(read->date, c.date);
        } else {
            EXPECT_FALSE(read) << read->date.toString(Qt::ISODate).toStdString();
        }
    }
}

// Every desktop of the toolkit's locales: what it writes in its short and
// long forms reads back as the date it wrote, two-digit years and all.
TEST(TypedDate, WhatEveryDesktopWritesReadsBackAsItsDate)
{
    const QDate dates[] = {d(2026, 3, 4), d(2026, 12, 31), d(2029, 1, 2), d(1930, 11, 5), d(1999, 7, 12),
                           d(2000, 2, 29)};
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 100);
    int failed = 0;
    for (const QLocale& l : locales) {
        const DateForms forms{l};
        for (const QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat})
            for (const QDate& date : dates) {
                const QString text = l.toString(date, f);
                const auto read = forms.read(text);
                if (!read || read->date != date) {
                    if (++failed <= 20)
                        ADD_FAILURE() << l.name().toStdString() << " \"" << text.toStdString() << "\" ["
                                      << l.dateFormat(f).toStdString() << "] read as "
                                      << (read ? read->date.toString(Qt::ISODate).toStdString() : "nothing");
                }
            }
    }
    EXPECT_EQ(failed, 0);
}

// A date cell of the editable grid holding a date as this desktop writes it
// opens its editor on that date.
TEST(TypedDate, AGridDateCellOpensOnTheDateThisDesktopWrote)
{
    const QLocale desktop = QLocale::system();
    // The desktop is the one the run was registered for.
    if (const QByteArray lcAll = qgetenv("LC_ALL"); !lcAll.isEmpty()) {
        ASSERT_EQ(desktop.name(), QString::fromLatin1(lcAll).section(QLatin1Char('.'), 0, 0));
    }
    GridEditor grid;
    grid.setCols(1);
    grid.setRows(2);
    grid.setColumnKind(0, GridEditor::Kind::Date);
    grid.setColumnEditable(0, true);
    grid.setOfferedDate(d(2001, 1, 1));
    grid.resize(400, 200);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 0)).center());
    for (const QDate& date : {d(2026, 3, 4), d(2026, 12, 31)}) {
        QString shortTwoDigits = desktop.dateFormat(QLocale::ShortFormat);
        shortTwoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
        for (const QString& text : {desktop.toString(date, QLocale::ShortFormat), desktop.toString(date, shortTwoDigits),
                                    desktop.toString(date, QLocale::LongFormat)}) {
            SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(desktop.name(), text).toStdString());
            grid.setTextMatrix(1, 0, text);
            QTest::keyClick(&grid, Qt::Key_F2);
            auto* editor = qobject_cast<QDateEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->date(), date);
            QTest::keyClick(editor, Qt::Key_Escape);
            QApplication::processEvents();
        }
    }
}
