/*
 * Reads a report layout from a text file of [Section] headers and key = value lines, and checks it
 * into a Layout. The raw lines of [Query] are kept as they were written. [Report] sets the page
 * and margins, [Parameters] gives typed parameters in the order they are written, and band
 * sections ("Detail") or control sections ("Detail.Amount") make up the bands. parseLayout works
 * in passes: gathering sections, then page and parameters, then margins, controls, derived band
 * heights, placement, band totals and finally the query. Each step fails with the file name, the
 * line and the reason. setControlProperty writes a control back as keys and rebuilds it through
 * buildControl, so a change from code passes the same checks as the file. formatNumber renders
 * values through a NumberFormat.
 */
#include "reports/reportlayout.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <QFileInfo>
#include <QDir>
#include <QRegularExpression>

#include "platform/currency.h"
#include "platform/db.h"
#include "reports/reportquery.h"

namespace pv::report {

namespace {

// The order matches pageHeader, detail and reportFooter, and the indices 0 to 2 that bandAt
// answers.
const QStringList bandNames = {QStringLiteral("PageHeader"), QStringLiteral("Detail"), QStringLiteral("ReportFooter")};

// A control's section as written: its keys (by lower-case name) with values.
struct Section {
    QString name;
    // The line of the section's header, used when a message has no better line.
    int line = 0;
    QHash<QString, QString> keys;
    // The line of each key, so that a message about one value points at its own line.
    QHash<QString, int> keyLines;
};

// Section, key, band, control, parameter and choice names all compare without regard to case.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Strips one pair of quotes only when both ends have one. Values are trimmed before this, so
// quotes keep leading or trailing spaces: "  a " keeps its spaces.
QString unquoted(QString value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

std::optional<double> twips(const QString& text)
{
    bool ok = false;
    // Twips here range from 0 to 10,000,000; a negative number is refused.
    const double v = text.trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers: a place on the page is a finite one.
    if (!ok || !std::isfinite(v) || v < 0 || v > 1e7)
        return std::nullopt;
    return v;
}

std::optional<print::Font> parseFont(const QString& text)
{
    // "Arial, 10, Bold Italic" gives the name Arial, size 10, bold and italic. "Arial" alone keeps
    // the font's default size, and a fourth part is refused.
    const QStringList parts = text.split(QLatin1Char(','));
    print::Font f;
    f.name = parts.value(0).trimmed();
    if (f.name.isEmpty() || parts.size() > 3)
        return std::nullopt;
    if (parts.size() > 1) {
        bool ok = false;
        f.size = parts[1].trimmed().toDouble(&ok);
        // Written so that "nan" fails too; below 1 point no line of text
        // has a height to lay out by.
        if (!ok || !(f.size >= 1 && f.size <= 400))
            return std::nullopt;
    }
    if (parts.size() > 2) {
        // Styles are separated by spaces, and any word other than Bold or Italic refuses the whole
        // font.
        for (const QString& style : parts[2].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (sameName(style, QStringLiteral("Bold")))
                f.bold = true;
            else if (sameName(style, QStringLiteral("Italic")))
                f.italic = true;
            else
                return std::nullopt;
        }
    }
    return f;
}

template <class E>
std::optional<E> oneOf(const QString& text, std::initializer_list<std::pair<const char*, E>> choices)
{
    // The text is trimmed and matched without case; the first matching choice wins, and no match
    // gives nothing.
    for (const auto& [name, value] : choices)
        if (sameName(text.trimmed(), QLatin1String(name)))
            return value;
    return std::nullopt;
}

// The keys each type of control takes, in the order the guide lists them.
QStringList keysOf(ControlType type)
{
    // A key outside the list for the control's type makes buildControl refuse the control.
    QStringList common = {"Type", "Left", "Top", "Width", "Height"};
    switch (type) {
    case ControlType::Label:
        return common + QStringList{"Text", "Font", "Align"};
    case ControlType::Field:
        return common + QStringList{"Field", "Parameter", "NumberFormat", "DateFormat", "Font", "Align"};
    case ControlType::Picture:
        return common + QStringList{"Picture", "Field", "Sizing"};
    case ControlType::Line:
    case ControlType::Rectangle:
        return common + QStringList{"LineWidth"};
    }
    return common;
}

// Used in messages and when setControlProperty writes a control's Type back as text.
QString typeName(ControlType t)
{
    switch (t) {
    case ControlType::Label: return QStringLiteral("Label");
    case ControlType::Field: return QStringLiteral("Field");
    case ControlType::Picture: return QStringLiteral("Picture");
    case ControlType::Line: return QStringLiteral("Line");
    case ControlType::Rectangle: return QStringLiteral("Rectangle");
    }
    return {};
}

// The key as the list spells it, or empty when the type does not take it; buildControl only checks
// for empty.
QString canonicalKey(const QStringList& keys, const QString& key)
{
    for (const QString& k : keys)
        if (sameName(k, key))
            return k;
    return {};
}

bool loadPicture(const QString& layoutFile, const QString& file, QImage& picture, QString* error)
{
    // A blank file name clears the picture and succeeds, which lets a property change remove a
    // picture.
    if (file.trimmed().isEmpty()) {
        picture = QImage();
        return true;
    }
    // A relative name is resolved against the folder of the layout file, not the working folder;
    // an absolute path is kept as it is.
    const QString path = QDir(QFileInfo(layoutFile).absolutePath()).absoluteFilePath(file.trimmed());
    QImage img(path);
    if (img.isNull()) {
        *error = QStringLiteral("the picture file \"%1\" cannot be read").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // The picture is replaced only when the new file reads, so a failure leaves the old one.
    picture = img;
    return true;
}

// Builds a control from its section's keys; the error says what is wrong.
std::optional<Control> buildControl(const QString& name, const QHash<QString, QString>& keys, const QString& layoutFile,
                                    QString* error)
{
    // Keys are held in lower case, so lookups lower the name first. A missing key reads as an
    // empty text.
    auto value = [&](const char* key) { return keys.value(QString::fromLatin1(key).toLower()); };
    auto has = [&](const char* key) { return keys.contains(QString::fromLatin1(key).toLower()); };
    Control c;
    c.name = name;
    const auto type = oneOf<ControlType>(value("Type"), {{"Label", ControlType::Label},
                                                         {"Field", ControlType::Field},
                                                         {"Picture", ControlType::Picture},
                                                         {"Line", ControlType::Line},
                                                         {"Rectangle", ControlType::Rectangle}});
    // Type is checked first, because the allowed keys and the later checks depend on it.
    if (!type) {
        *error = has("Type") ? QStringLiteral("the type \"%1\" is not Label, Field, Picture, Line or Rectangle").arg(value("Type"))
                             : QStringLiteral("the control has no Type");
        return std::nullopt;
    }
    c.type = *type;
    const QStringList allowed = keysOf(c.type);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (canonicalKey(allowed, it.key()).isEmpty()) {
            *error = QStringLiteral("a %1 has no property \"%2\"").arg(typeName(c.type), it.key());
            return std::nullopt;
        }
    }
    // Left, Top, Width and Height are required for every type and are written through pointers
    // into the control.
    for (const auto& [key, target] : {std::pair{"Left", &c.left}, std::pair{"Top", &c.top}, std::pair{"Width", &c.width},
                                      std::pair{"Height", &c.height}}) {
        if (!has(key)) {
            *error = QStringLiteral("the control has no %1").arg(QLatin1String(key));
            return std::nullopt;
        }
        const auto v = twips(value(key));
        if (!v) {
            *error = QStringLiteral("%1 must be a number of twips, 0 or more").arg(QLatin1String(key));
            return std::nullopt;
        }
        *target = *v;
    }
    if (has("Font")) {
        const auto f = parseFont(value("Font"));
        if (!f) {
            *error = QStringLiteral("the font \"%1\" is not written as name, size, styles (Bold, Italic)").arg(value("Font"));
            return std::nullopt;
        }
        c.font = *f;
    }
    if (has("Align")) {
        const auto a = oneOf<Align>(value("Align"), {{"Left", Align::Left}, {"Center", Align::Center}, {"Right", Align::Right}});
        if (!a) {
            *error = QStringLiteral("Align must be Left, Center or Right");
            return std::nullopt;
        }
        c.align = *a;
    }
    // These are copied for every type. A key a type does not take was already refused, so for that
    // type they stay empty.
    c.text = value("Text");
    c.field = value("Field").trimmed();
    c.parameter = value("Parameter").trimmed();
    c.numberFormat = value("NumberFormat");
    c.dateFormat = value("DateFormat");
    switch (c.type) {
    case ControlType::Field:
        // Exactly one of the two must be set: equal emptiness means both are missing or both are
        // given.
        if (c.field.isEmpty() == c.parameter.isEmpty()) {
            *error = QStringLiteral("a Field shows either a Field (a column of the query) or a Parameter");
            return std::nullopt;
        }
        if (has("NumberFormat") && has("DateFormat")) {
            *error = QStringLiteral("a Field has a NumberFormat or a DateFormat, not both");
            return std::nullopt;
        }
        if (has("NumberFormat") && !isNumberFormat(c.numberFormat)) {
            *error = QStringLiteral("the NumberFormat \"%1\" is not made of 0, #, one \",\" and one \".\"").arg(c.numberFormat);
            return std::nullopt;
        }
        if (has("DateFormat") && c.dateFormat.trimmed().isEmpty()) {
            *error = QStringLiteral("the DateFormat is empty");
            return std::nullopt;
        }
        break;
    case ControlType::Picture: {
        // A Picture with neither a file nor a field is allowed and shows nothing.
        if (has("Picture") && has("Field")) {
            *error = QStringLiteral("a Picture shows either a Picture file or a Field holding one");
            return std::nullopt;
        }
        // A missing or empty Sizing counts as Stretch.
        const auto s = oneOf<Sizing>(value("Sizing").isEmpty() ? QStringLiteral("Stretch") : value("Sizing"),
                                     {{"Stretch", Sizing::Stretch}, {"Zoom", Sizing::Zoom}, {"Normal", Sizing::Normal}});
        if (!s) {
            *error = QStringLiteral("Sizing must be Stretch, Zoom or Normal");
            return std::nullopt;
        }
        c.sizing = *s;
        c.pictureFile = value("Picture").trimmed();
        if (!loadPicture(layoutFile, c.pictureFile, c.picture, error))
            return std::nullopt;
        break;
    }
    case ControlType::Line:
    case ControlType::Rectangle:
        if (has("LineWidth")) {
            const auto w = twips(value("LineWidth"));
            // A width of 0 is refused. Without the key, the control keeps its default width.
            if (!w || *w == 0) {
                *error = QStringLiteral("LineWidth must be a number of twips above 0");
                return std::nullopt;
            }
            c.lineWidth = *w;
        }
        break;
    case ControlType::Label:
        break;
    }
    return c;
}

// Checks that hold between a control and the rest of the layout.
bool checkPlace(const Layout& l, const Band& band, bool bandHeightGiven, const Control& c, QString* error)
{
    const double room = l.pageWidth() - l.leftMargin - l.rightMargin;
    // The half twip allows for rounding. With a page 12,000 wide and margins of 1,000 each, room
    // is 10,000: Left 9,000 with Width 1,000.4 passes, and Width 1,001 fails.
    if (c.left + c.width > room + 0.5) {
        *error = QStringLiteral("the control reaches %1 twips beyond the right margin").arg(c.left + c.width - room);
        return false;
    }
    // The bottom is checked only against a written Height. A derived height is already tall enough
    // for the controls in the band.
    if (bandHeightGiven && c.top + c.height > band.height + 0.5) {
        *error = QStringLiteral("the control reaches below the %1 band's Height of %2").arg(band.name).arg(band.height);
        return false;
    }
    // A Field may name a parameter only if it is declared in [Parameters].
    if (!c.parameter.isEmpty() && l.parameterIndex(c.parameter) < 0) {
        *error = QStringLiteral("\"%1\" is not one of the layout's [Parameters]").arg(c.parameter);
        return false;
    }
    return true;
}

bool isIdentifier(const QString& s)
{
    // A leading letter or underscore, then letters, digits or underscores: "Image1" passes,
    // "1Image" and "my-pic" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

} // namespace

QString layoutExtension()
{
    return QStringLiteral(".pvl");
}

Control* Band::control(const QString& n)
{
    // The first control whose name matches without case is returned, or null.
    for (Control& c : controls)
        if (sameName(c.name, n))
            return &c;
    return nullptr;
}

const Control* Band::control(const QString& n) const
{
    // Shares the non-const lookup.
    return const_cast<Band*>(this)->control(n);
}

double Layout::pageWidth() const
{
    // Landscape swaps the paper's sides for layout, while paper() keeps them as written.
    return orientation == print::Orientation::Landscape ? paperHeight : paperWidth;
}

double Layout::pageHeight() const
{
    return orientation == print::Orientation::Landscape ? paperWidth : paperHeight;
}

QPageSize Layout::paper() const
{
    // A point is 20 twips, so 12,240 twips becomes 612 points. ExactMatch keeps the size as given
    // instead of taking the nearest standard size.
    return QPageSize(QSizeF(paperWidth / 20.0, paperHeight / 20.0), QPageSize::Point, QString(),
                     QPageSize::ExactMatch);
}

Band* Layout::band(const QString& name)
{
    for (Band* b : {&pageHeader, &detail, &reportFooter})
        if (sameName(b->name, name))
            return b;
    return nullptr;
}

// 0, 1 and 2 are the page header, detail and report footer; any other index gives null.
const Band* Layout::bandAt(int i) const
{
    return i == 0 ? &pageHeader : i == 1 ? &detail : i == 2 ? &reportFooter : nullptr;
}

int Layout::parameterIndex(const QString& name) const
{
    // The search ignores case and gives -1 when no parameter has the name.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (sameName(parameters[i].name, name))
            return int(i);
    return -1;
}

LayoutResult readLayout(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("The report layout \"%1\" cannot be opened: %2")
                                  .arg(QDir::toNativeSeparators(file), f.errorString())};
    // The file is read as UTF-8.
    return parseLayout(QString::fromUtf8(f.readAll()), file);
}

LayoutResult parseLayout(const QString& text, const QString& file)
{
    auto fail = [&](int line, const QString& what) {
        return LayoutResult{std::nullopt, QStringLiteral("%1, line %2: %3").arg(QFileInfo(file).fileName()).arg(line).arg(what)};
    };

    Layout l;
    l.file = file;
    l.pageHeader.name = bandNames[0];
    l.detail.name = bandNames[1];
    l.reportFooter.name = bandNames[2];

    std::vector<Section> sections;
    QStringList queryLines;
    int queryLine = 0;
    bool inQuery = false;
    // Lines are split on LF, and a trailing CR is dropped below, so both LF and CRLF files read
    // the same.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString line = raw.trimmed();
        // A header's "[" must be in the first column. Inside [Query] an indented "[x]" line stays
        // query text, and only a header ends the query.
        const bool header = raw.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
        // Query lines, including blank and comment lines, are kept raw before any skipping of
        // comments.
        if (inQuery && !header) {
            queryLines << raw;
            continue;
        }
        inQuery = false;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (header) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A second section with the same name in any case is refused. [Query] is checked on
            // its own, since it never enters sections.
            for (const Section& s : sections)
                if (sameName(s.name, name))
                    return fail(lineNo, QStringLiteral("the section [%1] comes twice").arg(name));
            if (sameName(name, QStringLiteral("Query"))) {
                if (queryLine)
                    return fail(lineNo, QStringLiteral("the section [Query] comes twice"));
                queryLine = lineNo;
                inQuery = true;
                continue;
            }
            sections.push_back({name, lineNo, {}, {}});
            continue;
        }
        // Lines after [Query] never reach this point, so this catches only keys written above
        // every header.
        if (sections.empty())
            return fail(lineNo, QStringLiteral("a line before the first section"));
        const int eq = line.indexOf(QLatin1Char('='));
        // A line with no "=" or with nothing before it is refused.
        if (eq <= 0)
            return fail(lineNo, QStringLiteral("\"%1\" is not written as key = value").arg(line));
        const QString key = line.left(eq).trimmed().toLower();
        Section& s = sections.back();
        // Keys are lowered before this check, so "Left" and "LEFT" in one section count as the
        // same key.
        if (s.keys.contains(key))
            return fail(lineNo, QStringLiteral("the key %1 comes twice in [%2]").arg(line.left(eq).trimmed(), s.name));
        // The value is trimmed and then unquoted; lines are matched to values through keyLines.
        s.keys.insert(key, unquoted(line.mid(eq + 1).trimmed()));
        s.keyLines.insert(key, lineNo);
    }
    // A [Query] header with nothing under it gives an empty query.
    l.query = queryLines.join(QLatin1Char('\n')).trimmed();
    // An empty or blank file (a copy cut short, a new file never filled in)
    // is no report: it would print a blank page.
    if (sections.empty() && !queryLine)
        return fail(1, QStringLiteral("the file holds no layout: it is empty or blank"));

    // The report and its parameters first: the bands are checked against them.
    struct PlacedControl {
        // The band and the index, not a pointer into its controls, because pushing later controls
        // can move the vector's elements.
        Band* band;
        size_t index;
        int line;
    };
    std::vector<PlacedControl> placed;
    // Only bands with a written Height are in here; the others get a height from their controls
    // below.
    QHash<Band*, bool> heightGiven;
    for (const Section& s : sections) {
        // A key without its own recorded line falls back to the header's line.
        auto keyLine = [&](const QString& key) { return s.keyLines.value(key, s.line); };
        if (sameName(s.name, QStringLiteral("Report"))) {
            for (auto it = s.keys.begin(); it != s.keys.end(); ++it) {
                const QString& k = it.key();
                const QString& v = it.value();
                if (k == QLatin1String("title")) {
                    l.title = v;
                } else if (k == QLatin1String("selection")) {
                    l.selection = v;
                } else if (k == QLatin1String("amounts")) {
                    // Names are split on commas, and blank entries such as in "a,,b" are dropped.
                    for (const QString& column : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
                        if (!column.trimmed().isEmpty())
                            l.amounts << column.trimmed();
                } else if (k == QLatin1String("orientation")) {
                    const auto o = oneOf<print::Orientation>(v, {{"Portrait", print::Orientation::Portrait},
                                                                 {"Landscape", print::Orientation::Landscape}});
                    if (!o)
                        return fail(keyLine(k), QStringLiteral("Orientation must be Portrait or Landscape"));
                    l.orientation = *o;
                } else {
                    // Every other key must be one of the page sizes or margins in twips, or the
                    // section is refused.
                    double* target = k == QLatin1String("pagewidth")      ? &l.paperWidth
                                     : k == QLatin1String("pageheight")   ? &l.paperHeight
                                     : k == QLatin1String("leftmargin")   ? &l.leftMargin
                                     : k == QLatin1String("topmargin")    ? &l.topMargin
                                     : k == QLatin1String("rightmargin")  ? &l.rightMargin
                                     : k == QLatin1String("bottommargin") ? &l.bottomMargin
                                                                          : nullptr;
                    if (!target)
                        return fail(keyLine(k), QStringLiteral("[Report] has no key \"%1\"").arg(k));
                    const auto t = twips(v);
                    if (!t)
                        return fail(keyLine(k), QStringLiteral("\"%1\" is not a number of twips, 0 or more").arg(v));
                    *target = *t;
                }
            }
        } else if (sameName(s.name, QStringLiteral("Parameters"))) {
            // Parameters take values in the order they are written.
            std::vector<std::pair<int, Parameter>> ordered;
            // The hash has no order of its own, so each parameter is tagged with its line and
            // sorted, and values then match parameters in written order.
            for (auto it = s.keys.begin(); it != s.keys.end(); ++it) {
                const int at = keyLine(it.key());
                const auto t = oneOf<ParamType>(it.value(), {{"Text", ParamType::Text},
                                                             {"Number", ParamType::Number},
                                                             {"Decimal", ParamType::Decimal},
                                                             {"Date", ParamType::Date}});
                if (!t)
                    return fail(at, QStringLiteral("a parameter's type is Text, Number, Decimal or Date"));
                ordered.push_back({at, {QString(), *t}});
            }
            std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [at, p] : ordered) {
                // The name as written (the keys are kept in lower case).
                const QString raw = lines[at - 1].trimmed();
                // The keys are lower case, so the name is read again from the file's own line, up
                // to its "=".
                p.name = raw.left(raw.indexOf(QLatin1Char('='))).trimmed();
                if (!isIdentifier(p.name))
                    return fail(at, QStringLiteral("\"%1\" is not a parameter name (letters, digits, _)").arg(p.name));
                l.parameters.push_back(p);
            }
        }
    }
    // Checked after [Report] is read, with the sides swapped for Landscape; a width or height of
    // zero or less between the margins is refused.
    if (l.pageWidth() - l.leftMargin - l.rightMargin <= 0 || l.pageHeight() - l.topMargin - l.bottomMargin <= 0)
        return fail(1, QStringLiteral("the margins leave no room on the page"));

    for (const Section& s : sections) {
        if (sameName(s.name, QStringLiteral("Report")) || sameName(s.name, QStringLiteral("Parameters")))
            continue;
        const int dot = s.name.indexOf(QLatin1Char('.'));
        // "Detail.Amount" goes to the Detail band, and "Detail" alone is the band's own section.
        Band* band = l.band(dot < 0 ? s.name : s.name.left(dot));
        if (!band)
            return fail(s.line, QStringLiteral("[%1] is not a section of a layout (Report, Parameters, Query, "
                                               "PageHeader, Detail, ReportFooter, or Band.Control)")
                                    .arg(s.name));
        if (dot < 0) {
            for (auto it = s.keys.begin(); it != s.keys.end(); ++it) {
                // A band section may hold only Height; an empty one is allowed.
                if (it.key() != QLatin1String("height"))
                    return fail(s.keyLines.value(it.key()), QStringLiteral("a band has only a Height"));
                const auto h = twips(it.value());
                if (!h)
                    return fail(s.keyLines.value(it.key()), QStringLiteral("Height must be a number of twips, 0 or more"));
                band->height = *h;
                heightGiven[band] = true;
            }
            continue;
        }
        // The part after the first dot is trimmed and must be a plain name.
        const QString name = s.name.mid(dot + 1).trimmed();
        if (!isIdentifier(name))
            return fail(s.line, QStringLiteral("\"%1\" is not a control name (letters, digits, _)").arg(name));
        QString why;
        // The layout file is passed so that picture files resolve next to it.
        auto c = buildControl(name, s.keys, file, &why);
        if (!c)
            return fail(s.line, QStringLiteral("[%1]: %2").arg(s.name, why));
        c->line = s.line;
        band->controls.push_back(*c);
        placed.push_back({band, band->controls.size() - 1, s.line});
    }

    for (Band* b : {&l.pageHeader, &l.detail, &l.reportFooter}) {
        if (heightGiven.value(b))
            continue;
        // An unwritten height becomes the lowest bottom among the band's controls. Controls at Top
        // 0 Height 300 and Top 200 Height 400 give 600.
        for (const Control& c : b->controls)
            b->height = std::max(b->height, c.top + c.height);
    }
    // Placement is checked only now, after every band has its final height.
    for (const PlacedControl& p : placed) {
        QString why;
        if (!checkPlace(l, *p.band, heightGiven.value(p.band), p.band->controls[p.index], &why))
            return fail(p.line, QStringLiteral("[%1.%2]: %3").arg(p.band->name, p.band->controls[p.index].name, why));
    }
    const double body = l.pageHeight() - l.topMargin - l.bottomMargin;
    // The header is added to the detail band and to the footer band separately; detail and footer
    // are not added together.
    for (const Band* b : {&l.detail, &l.reportFooter}) {
        if (l.pageHeader.height + b->height > body + 0.5)
            return fail(1, QStringLiteral("the PageHeader and %1 bands together are taller than the page between its margins")
                               .arg(b->name));
    }

    // The query is checked whenever the [Query] header was present, even with an empty body.
    if (queryLine) {
        QString why;
        if (!checkQuery(l, &why))
            return fail(queryLine, why);
    } else if (!l.selection.trimmed().isEmpty()) {
        // A Selection is a condition on the query's rows, so without a [Query] it is refused.
        return fail(1, QStringLiteral("a Selection needs a [Query] to select from"));
    }
    return {std::move(l), {}};
}

bool setControlProperty(Layout& layout, const QString& control, const QString& property, const QString& value,
                        QString* error)
{
    // The name must be "Band.Control"; without a dot no control is found.
    const int dot = control.indexOf(QLatin1Char('.'));
    Band* band = dot < 0 ? nullptr : layout.band(control.left(dot));
    Control* c = band ? band->control(control.mid(dot + 1)) : nullptr;
    if (!c) {
        *error = QStringLiteral("The report layout has no control %1.").arg(control);
        return false;
    }
    // The control as its section would read with this one key changed.
    QHash<QString, QString> keys;
    // Numbers are written back with QString::number, so twips read back through twips().
    keys.insert(QStringLiteral("type"), typeName(c->type));
    keys.insert(QStringLiteral("left"), QString::number(c->left));
    keys.insert(QStringLiteral("top"), QString::number(c->top));
    keys.insert(QStringLiteral("width"), QString::number(c->width));
    keys.insert(QStringLiteral("height"), QString::number(c->height));
    switch (c->type) {
    case ControlType::Label:
        keys.insert(QStringLiteral("text"), c->text);
        break;
    case ControlType::Field:
        // Only the one of Field or Parameter that is set is written, so buildControl's exactly-one
        // check holds.
        keys.insert(c->field.isEmpty() ? QStringLiteral("parameter") : QStringLiteral("field"),
                    c->field.isEmpty() ? c->parameter : c->field);
        if (!c->numberFormat.isEmpty())
            keys.insert(QStringLiteral("numberformat"), c->numberFormat);
        if (!c->dateFormat.isEmpty())
            keys.insert(QStringLiteral("dateformat"), c->dateFormat);
        break;
    case ControlType::Picture:
        if (!c->field.isEmpty())
            keys.insert(QStringLiteral("field"), c->field);
        // The picture's file is not written back. The rebuilt control therefore starts with no
        // picture, and the check further down copies the old one back.
        keys.insert(QStringLiteral("sizing"), c->sizing == Sizing::Zoom     ? QStringLiteral("Zoom")
                                              : c->sizing == Sizing::Normal ? QStringLiteral("Normal")
                                                                            : QStringLiteral("Stretch"));
        break;
    case ControlType::Line:
    case ControlType::Rectangle:
        keys.insert(QStringLiteral("linewidth"), QString::number(c->lineWidth));
        break;
    }
    if (c->type == ControlType::Label || c->type == ControlType::Field) {
        // The font is written in the form parseFont reads: bold italic Arial 10 gives "Arial, 10,
        // Bold Italic", and italic alone gives "Arial, 10, Italic".
        keys.insert(QStringLiteral("font"), QStringLiteral("%1, %2%3%4")
                                                .arg(c->font.name)
                                                .arg(c->font.size)
                                                .arg(c->font.bold ? QStringLiteral(", Bold") : QString())
                                                .arg(c->font.italic ? (c->font.bold ? QStringLiteral(" Italic")
                                                                                   : QStringLiteral(", Italic"))
                                                                    : QString()));
        keys.insert(QStringLiteral("align"), c->align == Align::Center  ? QStringLiteral("Center")
                                             : c->align == Align::Right ? QStringLiteral("Right")
                                                                        : QStringLiteral("Left"));
    }
    const QString key = property.trimmed().toLower();
    // Changing the type would change which keys are allowed, so it is refused outright.
    if (key == QLatin1String("type")) {
        *error = QStringLiteral("The type of %1 cannot be changed.").arg(control);
        return false;
    }
    // Setting one of a pair of exclusive keys removes the other, so the change does not trip the
    // either-or checks.
    if (key == QLatin1String("picture"))
        keys.remove(QStringLiteral("field"));
    if (key == QLatin1String("field") && c->type == ControlType::Field)
        keys.remove(QStringLiteral("parameter"));
    if (key == QLatin1String("parameter"))
        keys.remove(QStringLiteral("field"));
    if (key == QLatin1String("numberformat"))
        keys.remove(QStringLiteral("dateformat"));
    if (key == QLatin1String("dateformat"))
        keys.remove(QStringLiteral("numberformat"));
    // The value goes in as given: buildControl trims the values it needs trimmed, and it refuses a
    // key the type does not take.
    keys.insert(key, value);
    QString why;
    auto changed = buildControl(c->name, keys, layout.file, &why);
    // The height is treated as written, so the control is held to the band's height as it stands,
    // whether written or derived.
    if (changed && !checkPlace(layout, *band, true, *changed, &why))
        changed.reset();
    if (!changed) {
        *error = QStringLiteral("%1 %2: %3.").arg(control, property, why);
        return false;
    }
    // A change to anything but the picture or its field keeps the loaded picture. Setting
    // "picture" to a blank text clears it.
    if (c->type == ControlType::Picture && key != QLatin1String("picture") && key != QLatin1String("field")) {
        changed->pictureFile = c->pictureFile;
        changed->picture = c->picture;
    }
    // The rebuilt control keeps the file line its section came from.
    changed->line = c->line;
    *c = *changed;
    return true;
}

bool isNumberFormat(const QString& format)
{
    // There must be at least one 0 or #. Before the point only #, 0 and commas are allowed, and
    // after it one or more zeros. "#,##0.00" and ".00" pass; "#.##" fails.
    static const QRegularExpression re(QStringLiteral("^(?=.*[0#])[#0,]*(\\.0+)?$"));
    return re.match(format).hasMatch();
}

std::optional<QString> formatNumber(const QVariant& value, const QString& format)
{
    if (!isNumberFormat(format))
        return std::nullopt;
    // A null value shows as empty, and text that is not a number shows trimmed as it is.
    if (value.isNull())
        return QString();
    const QString text = db::RecordSet::toText(value).trimmed();
    const auto amount = Currency::parse(text);
    if (!amount)
        return text;   // not a number: shown as it is
    const int point = format.indexOf(QLatin1Char('.'));
    // The decimals are the characters after the point: "#,##0.00" gives 2.
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    const QString whole = point < 0 ? format : format.left(point);
    // Amounts keep four decimals; a format asking for more pads with zeros.
    QString plain = amount->toString(std::min(decimals, 4));
    // The sign is held apart while digits are padded and grouped, then added back.
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    QString digits = plain.section(QLatin1Char('.'), 0, 0);
    QString fraction = plain.section(QLatin1Char('.'), 1);
    // Padding fills any decimals past the four that amounts keep: "0.000000" shows six digits, the
    // last two always 0.
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    const int minDigits = int(whole.count(QLatin1Char('0')));
    // A format without a 0 before the point drops a lone 0: 0.5 with "#.00" shows ".50".
    if (digits == QLatin1String("0") && minDigits == 0)
        digits.clear();
    digits = digits.rightJustified(minDigits, QLatin1Char('0'));
    // Any comma in the whole part groups every three digits from the right: 1234567.5 with
    // "#,##0.00" gives 1,234,567.50.
    if (whole.contains(QLatin1Char(',')))
        for (int at = int(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(','));
    QString out = decimals > 0 ? digits + QLatin1Char('.') + fraction : digits;
    // A value that rounds to zero shows no minus sign.
    if (negative && out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace pv::report
