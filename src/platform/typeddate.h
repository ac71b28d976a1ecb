#pragma once
// The one reader of dates typed or pasted by a clerk: the batch paste and
// import, the cells of the editable grid, the voucher lines, the grid export.
// A date is read as the desktop means it, as the one reader of typed numbers
// (typednumber.h) reads a number: in the desktop's own short and long forms
// (the system locale, its date settings), the program's own "dd-MM-yyyy" and
// ISO "yyyy-MM-dd", on a desktop that writes the day, the month and the year
// in that order "d/M/yyyy" too (as such desktops always had a date read:
// "04/03/2026" on one writing "04.03.26"), and in no other form.
//
// Each form is read in its own order of day, month and year and with its own
// separators, never in another order: "3/4/2026" on a desktop that writes
// "M/d/yy" is 4 March, and "13/4/2026" there is no date, never 13 April.
// (No desktop writes month before day with "-", the program's separator, nor
// day before month in ISO's order, so the program's forms never read a
// desktop's own text in the other order.) Within a form, a day or month is
// one or two digits, and a year four digits or two: a two-digit year is read
// in the window desktops use, 00-29 as 2000-2029 and 30-99 as 1930-1999,
// never in the 1900s only (the toolkit's own reading of "yy"). Month and
// day names are the desktop's own (full, short and stand-alone forms, any
// case); a day's name must be the date's. Digits of every script are read
// as the digits they are and direction marks as nothing, as the desktop
// writes them in scripts written right to left; a blank of the form stands
// for one or more blanks.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pv {

// The program's own form of a date in its grids and files.
inline constexpr char16_t programDateForm[] = u"dd-MM-yyyy";

// The forms a date text is read in, each prepared once: a reading of many
// texts (the grid export's hundred thousand cells) makes one of these.
class DateForms {
public:
    enum class Form { Program, Iso, DesktopShort, DesktopLong, DayMonthYear };

    // The forms of the locale given (the desktop's, when none is given).
    explicit DateForms(const QLocale& desktop = QLocale::system());
    ~DateForms();
    DateForms(const DateForms&) = delete;
    DateForms& operator=(const DateForms&) = delete;

    struct Reading {
        QDate date;
        Form form;
        // The form as a Qt date format ("dd-MM-yyyy", "M/d/yy" …), held by
        // these forms: one pointer for every text of that form.
        const QString* format;
    };
    // The date the text names and the first form that reads it; nothing
    // when no form reads it as one valid date.
    std::optional<Reading> read(QStringView text) const;

private:
    struct Parsed;
    std::vector<std::unique_ptr<Parsed>> forms_;
    // The desktop's names of each month and day, as the forms read them.
    std::vector<std::u32string> monthNames_[12];
    std::vector<std::u32string> dayNames_[7];
};

// A date typed or pasted, read in the desktop's forms of this moment;
// nothing when it names no date.
std::optional<QDate> typedDate(QStringView typed);

} // namespace pv
