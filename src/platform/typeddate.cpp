#include "platform/typeddate.h"

#include <algorithm>
#include <string_view>

#include "platform/typednumber.h"

namespace pv {

namespace {

// Calls `take` with each code point of the text but the direction marks.
template <class Take>
void eachCodePoint(QStringView text, Take take)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!isDirectionMark(cp))
            take(cp);
    }
}

// A text written as the forms are read: direction marks left out, every
// character as its code point.
std::u32string plainText(QStringView text)
{
    std::u32string out;
    out.reserve(size_t(text.size()));
    eachCodePoint(text, [&](char32_t cp) { out.push_back(cp); });
    return out;
}

bool isBlank(char32_t cp)
{
    return QChar::isSpace(cp);
}

int digitOf(char32_t cp)
{
    return QChar::digitValue(cp);
}

// Whether `text` at `at` begins with `word`, any case.
bool startsWithAnyCase(std::u32string_view text, size_t at, const std::u32string& word)
{
    if (word.empty() || text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (QChar::toCaseFolded(text[at + i]) != QChar::toCaseFolded(word[i]))
            return false;
    return true;
}

} // namespace

struct DateForms::Parsed {
    enum class Kind { Literal, Blank, Day, Month, MonthName, DayName, Year };
    struct Piece {
        Kind kind;
        std::u32string text;   // a literal's text
    };
    Form form;
    QString format;
    std::vector<Piece> pieces;
    bool names = false;   // the form has a month's or a day's name
    // The program's and ISO's years are written with four digits: read with
    // two, "26-03-04" of a desktop writing "yy-MM-dd" would be 26 March 2004.
    // Where one of them is the desktop's own form, it reads two as well.
    bool twoDigitYears;

    // Whether the form writes the day, then the month (in figures or by
    // name), then the year.
    bool dayMonthYear() const
    {
        std::vector<Kind> order;
        for (const Piece& p : pieces)
            if (p.kind == Kind::Day || p.kind == Kind::Month || p.kind == Kind::MonthName || p.kind == Kind::Year)
                order.push_back(p.kind == Kind::MonthName ? Kind::Month : p.kind);
        return order == std::vector<Kind>{Kind::Day, Kind::Month, Kind::Year};
    }

    Parsed(Form f, const QString& qtFormat)
        : form(f), format(qtFormat), twoDigitYears(f == Form::DesktopShort || f == Form::DesktopLong)
    {
        const std::u32string fmt = plainText(qtFormat);
        const auto literal = [this](char32_t cp) {
            if (isBlank(cp)) {
                if (pieces.empty() || pieces.back().kind != Kind::Blank)
                    pieces.push_back({Kind::Blank, {}});
                return;
            }
            if (pieces.empty() || pieces.back().kind != Kind::Literal)
                pieces.push_back({Kind::Literal, {}});
            pieces.back().text.push_back(cp);
        };
        for (size_t i = 0; i < fmt.size();) {
            const char32_t c = fmt[i];
            if (c == U'\'') {   // quoted text; '' is a quote
                size_t j = i + 1;
                if (j < fmt.size() && fmt[j] == U'\'') {
                    literal(U'\'');
                    i = j + 1;
                    continue;
                }
                for (; j < fmt.size(); ++j) {
                    if (fmt[j] == U'\'') {
                        if (j + 1 < fmt.size() && fmt[j + 1] == U'\'') {
                            literal(U'\'');
                            ++j;
                            continue;
                        }
                        break;
                    }
                    literal(fmt[j]);
                }
                i = j + 1;
                continue;
            }
            if (c != U'd' && c != U'M' && c != U'y') {
                literal(c);
                ++i;
                continue;
            }
            size_t n = 1;
            while (i + n < fmt.size() && fmt[i + n] == c)
                ++n;
            i += n;
            if (c == U'y')
                pieces.push_back({Kind::Year, {}});
            else if (n >= 3) {
                pieces.push_back({c == U'd' ? Kind::DayName : Kind::MonthName, {}});
                names = true;
            } else
                pieces.push_back({c == U'd' ? Kind::Day : Kind::Month, {}});
        }
    }
};

DateForms::DateForms(const QLocale& desktop)
{
    const auto add = [this](Form f, const QString& format) {
        if (format.isEmpty())
            return;
        for (const auto& p : forms_)
            if (p->format == format) {
                // The desktop's own form that is also the program's or ISO's
                // ("dd-MM-yyyy" of a Dutch desktop, "yyyy-MM-dd" of a Swedish
                // one) reads the desktop's two-digit years as its other forms do.
                if (f == Form::DesktopShort || f == Form::DesktopLong)
                    p->twoDigitYears = true;
                return;
            }
        forms_.push_back(std::make_unique<Parsed>(f, format));
    };
    add(Form::Program, QString::fromUtf16(programDateForm));
    add(Form::Iso, QStringLiteral("yyyy-MM-dd"));
    add(Form::DesktopShort, desktop.dateFormat(QLocale::ShortFormat));
    add(Form::DesktopLong, desktop.dateFormat(QLocale::LongFormat));
    // A desktop writing the day first and the year last has always had its
    // dates read with "/" between them too, whatever its own separator: that
    // order, with four-digit years, is never the other order of day and month.
    if (Parsed(Form::DesktopShort, desktop.dateFormat(QLocale::ShortFormat)).dayMonthYear())
        add(Form::DayMonthYear, QStringLiteral("d/M/yyyy"));

    bool names = false;
    for (const auto& p : forms_)
        names = names || p->names;
    if (!names)
        return;
    const auto keep = [](std::vector<std::u32string>& list, const QString& name) {
        const std::u32string n = plainText(name.trimmed());
        if (!n.empty() && std::find(list.begin(), list.end(), n) == list.end())
            list.push_back(n);
    };
    for (int m = 1; m <= 12; ++m)
        for (const QLocale::FormatType t : {QLocale::LongFormat, QLocale::ShortFormat}) {
            keep(monthNames_[m - 1], desktop.monthName(m, t));
            keep(monthNames_[m - 1], desktop.standaloneMonthName(m, t));
        }
    for (int d = 1; d <= 7; ++d)
        for (const QLocale::FormatType t : {QLocale::LongFormat, QLocale::ShortFormat}) {
            keep(dayNames_[d - 1], desktop.dayName(d, t));
            keep(dayNames_[d - 1], desktop.standaloneDayName(d, t));
        }
}

DateForms::~DateForms() = default;

namespace {

struct Fields {
    int day = -1, month = -1, year = -1, weekday = -1;
};

// Up to `most` digits at `at`; nothing when there is none or one more follows.
std::optional<int> digits(std::u32string_view t, size_t& at, int most, int* count)
{
    int value = 0, n = 0;
    while (at + size_t(n) < t.size() && digitOf(t[at + size_t(n)]) >= 0) {
        if (n == most)
            return std::nullopt;
        value = value * 10 + digitOf(t[at + size_t(n)]);
        ++n;
    }
    if (n == 0)
        return std::nullopt;
    at += size_t(n);
    *count = n;
    return value;
}

} // namespace

std::optional<DateForms::Reading> DateForms::read(QStringView text) const
{
    // A date is short and holds a digit: most texts of a grid are no dates,
    // and are let go before any work (the export reads a hundred thousand rows).
    constexpr qsizetype longest = 80;
    if (text.size() > longest)
        return std::nullopt;
    bool digit = false;
    for (const QChar c : text)
        digit = digit || c.isDigit() || c.isSurrogate();
    if (!digit)
        return std::nullopt;
    char32_t plain[longest];
    size_t e = 0;
    eachCodePoint(text, [&](char32_t cp) { plain[e++] = cp; });
    size_t b = 0;
    while (b < e && isBlank(plain[b]))
        ++b;
    while (e > b && isBlank(plain[e - 1]))
        --e;
    const std::u32string_view t(plain + b, e - b);

    using Kind = Parsed::Kind;
    // The pieces from `k` on read at `at`; a name tries each that fits.
    const auto match = [&](const auto& self, const Parsed& f, size_t k, size_t at, Fields got) -> std::optional<QDate> {
        if (k == f.pieces.size()) {
            if (at != t.size() || got.day < 0 || got.month < 0 || got.year < 0)
                return std::nullopt;
            const QDate d(got.year, got.month, got.day);
            if (!d.isValid() || (got.weekday > 0 && d.dayOfWeek() != got.weekday))
                return std::nullopt;
            return d;
        }
        const Parsed::Piece& p = f.pieces[k];
        int n = 0;
        switch (p.kind) {
        case Kind::Literal:
            if (!startsWithAnyCase(t, at, p.text))
                return std::nullopt;
            return self(self, f, k + 1, at + p.text.size(), got);
        case Kind::Blank: {
            size_t j = at;
            while (j < t.size() && isBlank(t[j]))
                ++j;
            if (j == at)
                return std::nullopt;
            return self(self, f, k + 1, j, got);
        }
        case Kind::Day:
        case Kind::Month: {
            const auto v = digits(t, at, 2, &n);
            if (!v)
                return std::nullopt;
            (p.kind == Kind::Day ? got.day : got.month) = *v;
            return self(self, f, k + 1, at, got);
        }
        case Kind::Year: {
            const auto v = digits(t, at, 4, &n);
            if (!v || (n != 4 && (n != 2 || !f.twoDigitYears)))
                return std::nullopt;
            got.year = n == 4 ? *v : *v < 30 ? 2000 + *v : 1900 + *v;
            return self(self, f, k + 1, at, got);
        }
        case Kind::MonthName:
        case Kind::DayName: {
            const bool month = p.kind == Kind::MonthName;
            const int count = month ? 12 : 7;
            for (int i = 0; i < count; ++i)
                for (const std::u32string& w : month ? monthNames_[i] : dayNames_[i]) {
                    if (!startsWithAnyCase(t, at, w))
                        continue;
                    Fields next = got;
                    (month ? next.month : next.weekday) = i + 1;
                    if (auto d = self(self, f, k + 1, at + w.size(), next))
                        return d;
                }
            return std::nullopt;
        }
        }
        return std::nullopt;
    };
    for (const auto& f : forms_)
        if (const auto d = match(match, *f, 0, 0, Fields{}))
            return Reading{*d, f->form, &f->format};
    return std::nullopt;
}

std::optional<QDate> typedDate(QStringView typed)
{
    const DateForms forms;
    if (const auto r = forms.read(typed))
        return r->date;
    return std::nullopt;
}

} // namespace pv
