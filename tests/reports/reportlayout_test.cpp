/*
 * Checks the report layout reader and everything built on it. parseLayout and readLayout turn
 * layout text into a Layout, or into an error that names the file and line. setControlProperty
 * edits one control as its key would be written, and fieldText formats values. parameterValue and
 * bindQuery turn typed parameters into bound SQL, and layOut places rows on pages. The helpers
 * write logo.png into the temp folder and name parsed text test.pvl in that same folder, so a
 * relative Picture resolves beside the layout; writeLogo must run before parsing text that names
 * logo.png.
 */
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "reports/reportlayout.h"
#include "reports/reportpages.h"
#include "reports/reportquery.h"
#include "coretest.h"
#include "testenv.h"

using namespace pv::report;

namespace {

// A layout with one control of each kind; `extra` is appended to it.
QString layoutText(const QString& extra = {})
{
    // The text carries traps for the reader: the ; inside the query's -- comment must not end the
    // statement, and ':not a parameter' sits in quotes, so it must not count as a parameter.
    // Detail and ReportFooter give no Height, so each takes its lowest control's bottom: Detail is
    // 0 + 300 = 300, and ReportFooter is the Frame's 200 + 500 = 700.
    return QStringLiteral(R"(# a comment
[Report]
Title = Test
PageWidth = 12240
PageHeight = 15840
Orientation = Landscape
LeftMargin = 500
TopMargin = 600
RightMargin = 700
BottomMargin = 800
Selection = amount > :minimum

[Parameters]
company = Number
minimum = Decimal
from = Date
name = Text

[Query]
SELECT pvno, party, amount -- the ; here is in a comment
FROM tblPV
WHERE compAutokey = :company AND party <> ':not a parameter'
ORDER BY pvno;

[PageHeader]
Height = 1000

[PageHeader.Title]
Type = Label
Text = "  Vouchers  "
Left = 0
Top = 0
Width = 5000
Height = 400
Font = Times New Roman, 14, Bold Italic
Align = Center

[PageHeader.Image1]
Type = Picture
Picture = logo.png
Left = 6000
Top = 0
Width = 1000
Height = 500
Sizing = Zoom

[Detail.pvno]
Type = Field
Field = pvno
NumberFormat = 00000
Left = 0
Top = 0
Width = 1000
Height = 300

[Detail.who]
Type = Field
Parameter = name
Left = 1000
Top = 0
Width = 1000
Height = 300

[ReportFooter.Rule]
Type = Line
Left = 0
Top = 100
Width = 9000
Height = 0
LineWidth = 30

[ReportFooter.Frame]
Type = Rectangle
Left = 0
Top = 200
Width = 9000
Height = 500
)") + extra;
}

// Writes a 40 x 20 red PNG as logo.png in the temp folder, beside where parse names the layout,
// and returns its path; later checks compare loaded pictures against this 40 x 20 size.
QString writeLogo()
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString path = QDir(pvtest::tempDir()).filePath("logo.png");
    logo.save(path);
    return path;
}

// Parses as if the text came from test.pvl in the temp folder, which gives every error its
// "test.pvl, line " prefix and is where relative pictures are looked for.
LayoutResult parse(const QString& text)
{
    return parseLayout(text, QDir(pvtest::tempDir()).filePath("test.pvl"));
}

} // namespace

TEST(ReportLayout, ReadsEveryPartOfTheFormat)
{
    writeLogo();
    const LayoutResult r = parse(layoutText());
    ASSERT_TRUE(r.layout.has_value()) << r.error.toStdString();
    const Layout& l = *r.layout;
    EXPECT_EQ(l.title, "Test");
    // Orientation = Landscape swaps the written sizes for layout, so 12240 x 15840 twips becomes
    // 15840 wide and 12240 high, while paper() keeps the upright sheet: at 20 twips a point, 12240
    // / 20 = 612 and 15840 / 20 = 792.
    EXPECT_EQ(l.pageWidth(), 15840) << "landscape turns the sheet";
    EXPECT_EQ(l.pageHeight(), 12240);
    EXPECT_EQ(l.paper().sizePoints(), QSize(612, 792)) << "the sheet itself stays upright";
    EXPECT_EQ(l.leftMargin, 500);
    EXPECT_EQ(l.bottomMargin, 800);
    EXPECT_EQ(l.selection, "amount > :minimum");
    ASSERT_EQ(l.parameters.size(), 4u);
    const QStringList names = {l.parameters[0].name, l.parameters[1].name, l.parameters[2].name, l.parameters[3].name};
    EXPECT_EQ(names, QStringList({"company", "minimum", "from", "name"})) << "in the order written";
    EXPECT_EQ(l.parameters[1].type, ParamType::Decimal);
    EXPECT_TRUE(l.query.startsWith("SELECT pvno")) << l.query.toStdString();
    EXPECT_TRUE(l.query.endsWith("ORDER BY pvno;"));

    EXPECT_EQ(l.pageHeader.height, 1000);
    const Control* title = l.pageHeader.control("title");
    ASSERT_NE(title, nullptr) << "control names compare without regard to case";
    EXPECT_EQ(title->text, "  Vouchers  ") << "quotes keep the blanks";
    EXPECT_EQ(title->font.name, "Times New Roman");
    EXPECT_EQ(title->font.size, 14);
    EXPECT_TRUE(title->font.bold && title->font.italic);
    EXPECT_EQ(title->align, Align::Center);
    const Control* image = l.pageHeader.control("Image1");
    ASSERT_NE(image, nullptr);
    // The 40 x 20 size is the one writeLogo saved, which shows the picture was loaded from a path
    // taken relative to test.pvl.
    EXPECT_EQ(image->picture.size(), QSize(40, 20)) << "found beside the layout";
    EXPECT_EQ(image->sizing, Sizing::Zoom);
    EXPECT_EQ(l.detail.height, 300) << "without a Height, the band reaches to its lowest control";
    EXPECT_EQ(l.detail.controls[1].parameter, "name");
    EXPECT_EQ(l.reportFooter.controls[0].lineWidth, 30);
    EXPECT_EQ(l.reportFooter.controls[1].type, ControlType::Rectangle);
    EXPECT_EQ(l.reportFooter.height, 700);
}

TEST(ReportLayout, RefusesWhatItCannotUseAndSaysWhere)
{
    writeLogo();
    struct Case {
        const char* name;
        QString text;
        const char* error;
    };
    const QString minimal = "[Report]\nPageWidth = 12240\nPageHeight = 15840\n";
    const QString label = "[Detail.A]\nType = Label\nText = x\nLeft = 0\nTop = 0\nWidth = 100\nHeight = 100\n";
    const Case cases[] = {
        {"an unknown section", minimal + "[Header]\n", "line 4: [Header] is not a section"},
        {"a key twice", minimal + "PageWidth = 1\n", "line 4: the key PageWidth comes twice"},
        {"a line without =", minimal + "Landscape\n", "line 4: \"Landscape\" is not written as key = value"},
        {"a line before any section", "Title = x\n", "line 1: a line before the first section"},
        {"twips that are no number", "[Report]\nLeftMargin = wide\n", "line 2: \"wide\" is not a number of twips"},
        {"negative twips", label + "[Detail.B]\nType = Line\nLeft = -5\nTop = 0\nWidth = 1\nHeight = 0\n",
         "line 8: [Detail.B]: Left must be a number of twips"},
        {"margins that leave no room", "[Report]\nLeftMargin = 6000\nRightMargin = 6000\n",
         "the margins leave no room"},
        {"an unknown type", "[Detail.A]\nType = Button\n", "line 1: [Detail.A]: the type \"Button\" is not Label"},
        {"a key of another type", "[Detail.A]\nType = Line\nText = x\nLeft = 0\nTop = 0\nWidth = 1\nHeight = 0\n",
         "a Line has no property \"text\""},
        {"a missing place", "[Detail.A]\nType = Label\nLeft = 0\nTop = 0\nWidth = 1\n", "the control has no Height"},
        {"a field of nothing", "[Detail.A]\nType = Field\nLeft = 0\nTop = 0\nWidth = 1\nHeight = 1\n",
         "either a Field"},
        {"a bad number format", "[Detail.A]\nType = Field\nField = a\nNumberFormat = 0.0x\nLeft = 0\nTop = 0\nWidth = 1\nHeight = 1\n",
         "the NumberFormat \"0.0x\""},
        {"a bad font", label + "Font = Arial, huge\n", "the font \"Arial, huge\""},
        {"a missing picture", "[PageHeader.P]\nType = Picture\nPicture = nowhere.png\nLeft = 0\nTop = 0\nWidth = 1\nHeight = 1\n",
         "nowhere.png\" cannot be read"},
        {"two controls of one name", label + QString(label).replace("[Detail.A]", "[detail.a]"),
         "line 8: the section [detail.a] comes twice"},
        {"a control beyond the right margin", minimal + QString(label).replace("Width = 100", "Width = 11000"),
         "reaches 200 twips beyond the right margin"},
        {"a control below its band", "[Detail]\nHeight = 50\n" + label, "reaches below the Detail band's Height of 50"},
        {"bands taller than the page", "[PageHeader]\nHeight = 8000\n[Detail]\nHeight = 8000\n",
         "the PageHeader and Detail bands together are taller than the page"},
        {"a field of an undeclared parameter",
         "[Detail.A]\nType = Field\nParameter = nope\nLeft = 0\nTop = 0\nWidth = 1\nHeight = 1\n",
         "\"nope\" is not one of the layout's [Parameters]"},
        {"a query that writes", "[Query]\nDELETE FROM tblPV\n", "line 1: the query of a report reads rows"},
        {"two statements", "[Query]\nSELECT 1; DELETE FROM tblPV\n", "more than one statement"},
        {"an undeclared query parameter", "[Query]\nSELECT * FROM tblPV WHERE pvno = :number\n",
         "the query uses :number, which is not one of the layout's [Parameters]"},
        {"a positional mark", "[Query]\nSELECT * FROM tblPV WHERE pvno = ?\n", "the query uses ?"},
        {"a selection without a query", "[Report]\nSelection = 1 = 1\n", "a Selection needs a [Query]"},
        {"a bad parameter type", "[Parameters]\nkey = Integer\n", "line 2: a parameter's type is Text, Number"},
    };
    // Every refusal must leave no layout and must begin with the file name and a line number, even
    // faults such as crowded margins that belong to no single key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutResult r = parse(c.text);
        EXPECT_FALSE(r.layout.has_value());
        EXPECT_TRUE(r.error.startsWith("test.pvl, line ")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
    }
    // A file that cannot be read has no line to blame, so its message starts with "The report
    // layout " instead of a file and line.
    const LayoutResult missing = readLayout(QDir(pvtest::tempDir()).filePath("none.pvl"));
    EXPECT_TRUE(missing.error.startsWith("The report layout \"")) << missing.error.toStdString();
}

// Small damaged layout files, read as the program reads them: each is
// refused with the file, the line and the reason, and no number that is not
// a finite place on the page gets as far as the page.
TEST(ReportLayout, DamagedLayoutFilesAreRefusedWithFileLineAndReason)
{
    const QByteArray label = "[Detail.A]\nType = Label\nText = x\nLeft = 0\nTop = 0\nWidth = 100\nHeight = 100\n";
    // with(key, value) swaps one of label's lines for a hostile value. It must match the line
    // exactly as label writes it, with Left and Top as 0 and the rest as 100, so with("Height",
    // "1e400") turns "Height = 100" into "Height = 1e400".
    auto with = [&](const char* key, const char* value) {
        QByteArray out = label;
        return out.replace(QByteArray(key) + " = " + (QByteArray(key) == "Left" || QByteArray(key) == "Top" ? "0" : "100"),
                           QByteArray(key) + " = " + value);
    };
    const struct {
        const char* name;
        QByteArray text;
        const char* error;
    } cases[] = {
        {"an empty file", "", "line 1: the file holds no layout: it is empty or blank"},
        {"blank lines", " \r\n\t\n\n", "line 1: the file holds no layout: it is empty or blank"},
        {"comments only", "# rptPV1\n; nothing yet\n", "line 1: the file holds no layout: it is empty or blank"},
        {"a left of nan", with("Left", "nan"), "line 1: [Detail.A]: Left must be a number of twips, 0 or more"},
        {"a top of -nan", with("Top", "-nan"), "line 1: [Detail.A]: Top must be a number of twips, 0 or more"},
        {"a width of inf", with("Width", "inf"), "line 1: [Detail.A]: Width must be a number of twips, 0 or more"},
        {"a height beyond a double", with("Height", "1e400"), "line 1: [Detail.A]: Height must be a number of twips"},
        {"a height beyond the page's measure", with("Height", "10000001"), "line 1: [Detail.A]: Height must be a number"},
        {"a page width of NaN", "[Report]\nPageWidth = NaN\n", "line 2: \"NaN\" is not a number of twips, 0 or more"},
        {"a margin of infinity", "[Report]\nTopMargin = infinity\n", "line 2: \"infinity\" is not a number of twips"},
        {"a band height of nan", "[Detail]\nHeight = nan\n", "line 2: Height must be a number of twips, 0 or more"},
        {"a line width of nan", "[Detail.L]\nType = Line\nLeft = 0\nTop = 0\nWidth = 100\nHeight = 0\nLineWidth = nan\n",
         "line 1: [Detail.L]: LineWidth must be a number of twips above 0"},
        {"a font size of nan", label + "Font = Arial, nan\n", "line 1: [Detail.A]: the font \"Arial, nan\""},
        {"a font size of inf", label + "Font = Arial, inf\n", "line 1: [Detail.A]: the font \"Arial, inf\""},
        {"a font too small to lay a line by", label + "Font = Arial, 1e-300\n", "the font \"Arial, 1e-300\""},
    };
    // Each case goes through a real file, damaged.pvl, and through readLayout, so the name in the
    // prefix comes from the path that was read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(pvtest::tempDir()).filePath("damaged.pvl");
        coretest::writeFile(file, c.text);
        const LayoutResult r = readLayout(file);
        EXPECT_FALSE(r.layout.has_value());
        EXPECT_TRUE(r.error.startsWith("damaged.pvl, line ")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
    }
    // A caller's value goes through the same test.
    LayoutResult r = parse(QString::fromUtf8(label));
    ASSERT_TRUE(r.layout) << r.error.toStdString();
    QString why;
    // setControlProperty must apply the same twip check as reading: nan, inf and -1 are each
    // refused, and Left keeps its 0.
    for (const char* value : {"nan", "inf", "-1"}) {
        EXPECT_FALSE(setControlProperty(*r.layout, "Detail.A", "Left", QString::fromLatin1(value), &why)) << value;
        EXPECT_EQ(r.layout->detail.control("A")->left, 0);
    }
}

// Damaged copies of the shipped layouts: every number in them replaced by a
// hostile one, and the files cut short at many places. Each copy is refused
// with its file and line, or lays out pages whose every place is finite.
TEST(ReportLayout, DamagedCopiesOfTheShippedLayoutsAreRefusedOrLaidOutFinite)
{
    // The four hostile values cycle over the numbers found: the first becomes nan, the second
    // -inf, the third 1e308, the fourth 1e-300, and the fifth nan again. Each damaged copy changes
    // only one number.
    const QStringList hostile = {"nan", "-inf", "1e308", "1e-300"};
    // Group 1 is the key, " = " and, when present, one leading comma-separated part such as
    // "Arial, "; group 2 is the number after it. So "Left = 2600" yields 2600, and "Font = Arial,
    // 14, Bold" yields 14. Only numbers at the start of a line's value are matched.
    const QRegularExpression number("^(\\w+ = (?:[^,\\n]*, )?)(-?[0-9.]+)", QRegularExpression::MultilineOption);
    int copies = 0;
    for (const char* shipped : {"Rpt/rptPV1.pvl", "Rpt/rptRV1.pvl", "Reports/rptChPv1.pvl"}) {
        const QString file = pvtest::dataDir() + "/" + shipped;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QStringList damaged;
        // Every number, each one made hostile in a different way in turn.
        int at = 0;
        for (auto it = number.globalMatch(text); it.hasNext(); ++at) {
            const QRegularExpressionMatch m = it.next();
            // QString(text) copies the original, so each damaged copy replaces only its own match,
            // at offsets taken from the unchanged text.
            damaged << QString(text).replace(m.capturedStart(2), m.capturedLength(2), hostile[at % hostile.size()]);
        }
        // Cut copies run from the empty text upward in steps of 101 characters, so lines and
        // sections end part-way.
        for (int cut = 0; cut < text.size(); cut += 101)
            damaged << text.left(cut);
        for (const QString& copy : damaged) {
            ++copies;
            const LayoutResult r = parseLayout(copy, file);
            // A refused copy needs only the file name and a line; an accepted copy must then lay
            // out without error.
            if (!r.layout) {
                EXPECT_TRUE(r.error.startsWith(QFileInfo(file).fileName() + ", line ")) << r.error.toStdString();
                continue;
            }
            Rows rows;
            QVector<QVariant> row;
            // Every distinct field column in bands 0 to 2 gets one long text value, so fields wrap
            // across several lines of possibly hostile boxes; two identical rows are then laid
            // out.
            for (int b = 0; b < 3; ++b)
                for (const Control& c : r.layout->bandAt(b)->controls)
                    if (!c.field.isEmpty() && !rows.columns.contains(c.field)) {
                        rows.columns << c.field;
                        row << QVariant(QStringLiteral("12 words to wrap over a few lines of a narrow box"));
                    }
            rows.values = {row, row};
            QString why;
            // Each declared parameter is given the value 1. layOut must succeed, and every page
            // item's rectangle and line width must be finite.
            const auto doc = layOut(*r.layout, rows, std::vector<QVariant>(r.layout->parameters.size(), QVariant(1)), &why);
            ASSERT_TRUE(doc) << why.toStdString();
            EXPECT_TRUE(std::isfinite(doc->width) && std::isfinite(doc->height));
            for (const Page& page : doc->pages)
                for (const PageItem& item : page) {
                    const QRectF& at = item.rect;
                    ASSERT_TRUE(std::isfinite(at.x()) && std::isfinite(at.y()) && std::isfinite(at.width())
                                && std::isfinite(at.height()) && std::isfinite(item.lineWidth))
                        << item.text.toStdString();
                }
        }
    }
    // Requiring more than 400 copies checks that the regex and the cuts actually produced damaged
    // inputs to try.
    EXPECT_GT(copies, 400) << copies;
}

TEST(ReportLayout, AControlPropertyIsSetAsItsKeyWouldBeWritten)
{
    const QString logo = writeLogo();
    LayoutResult r = parse(layoutText());
    ASSERT_TRUE(r.layout.has_value()) << r.error.toStdString();
    Layout& l = *r.layout;
    QString error;
    EXPECT_TRUE(setControlProperty(l, "PageHeader.Title", "Text", "Paid", &error)) << error.toStdString();
    EXPECT_EQ(l.pageHeader.control("Title")->text, "Paid");
    EXPECT_TRUE(l.pageHeader.control("Title")->font.bold) << "the other properties stay";
    // Band and control names match without regard to case. A Font value replaces the whole font,
    // so "Arial, 9" drops the Bold Italic read from the file.
    EXPECT_TRUE(setControlProperty(l, "pageheader.title", "Font", "Arial, 9", &error));
    EXPECT_EQ(l.pageHeader.control("Title")->font.size, 9);
    EXPECT_FALSE(l.pageHeader.control("Title")->font.bold);
    EXPECT_EQ(l.pageHeader.control("Title")->text, "Paid");

    QImage blue(10, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString other = QDir(pvtest::tempDir()).filePath("blue.png");
    ASSERT_TRUE(blue.save(other));
    // An absolute path is used as given. The new 10 x 30 picture replaces the 40 x 20 logo, and
    // setting Sizing afterwards must not reload or drop it.
    EXPECT_TRUE(setControlProperty(l, "PageHeader.Image1", "Picture", other, &error)) << error.toStdString();
    EXPECT_EQ(l.pageHeader.control("Image1")->picture.size(), QSize(10, 30));
    EXPECT_TRUE(setControlProperty(l, "PageHeader.Image1", "Sizing", "Stretch", &error));
    EXPECT_EQ(l.pageHeader.control("Image1")->picture.size(), QSize(10, 30)) << "the picture stays with its control";

    struct Refused {
        const char* control;
        const char* property;
        const char* value;
        const char* error;
    };
    // A control is named as Band.Name, so Title alone finds nothing. The other refusals apply the
    // reader's own rules: a key the type lacks, a place past the right margin, an undeclared
    // parameter, and any change of Type.
    const Refused refused[] = {
        {"PageHeader.Image1", "Picture", "/nowhere/logo.jpg", "cannot be read"},
        {"PageHeader.Nothing", "Text", "x", "The report layout has no control PageHeader.Nothing."},
        {"Title", "Text", "x", "no control Title"},
        {"Detail.pvno", "Text", "x", "a Field has no property \"text\""},
        {"Detail.pvno", "Width", "99999", "beyond the right margin"},
        {"Detail.pvno", "Parameter", "nope", "not one of the layout's [Parameters]"},
        {"Detail.pvno", "Type", "Label", "cannot be changed"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(std::string(c.control) + " " + c.property);
        EXPECT_FALSE(setControlProperty(l, c.control, c.property, c.value, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
    // Failed calls leave the layout as it was: the unreadable jpg kept the 10 x 30 picture, and
    // Width = 99999 kept pvno's 1000.
    EXPECT_EQ(l.pageHeader.control("Image1")->picture.size(), QSize(10, 30)) << "a refused picture leaves the one before";
    EXPECT_EQ(l.detail.control("pvno")->width, 1000);
    Q_UNUSED(logo);
}

TEST(ReportLayout, NumbersAndDatesInTheirFormats)
{
    struct Case {
        QVariant value;
        const char* format;
        const char* text;
    };
    // In these formats, 0 is a digit that is always shown, # is one shown only when needed, and a
    // comma groups thousands. 12.5 with "0" rounds to 13. The expected 0.123500 holds only if
    // 0.12345 is first brought to four places, 0.1235, and then padded to six. -0.001 gives 0.00
    // with no minus sign. Text that is no number passes through unchanged, and a null value gives
    // empty text.
    const Case cases[] = {
        {QVariant("1234.5"), "#,##0.00", "1,234.50"},
        {QVariant(999.99), "#,##0.00", "999.99"},
        {QVariant(1000), "0,000.00", "1,000.00"},
        {QVariant(5), "0,000.00", "0,005.00"},
        {QVariant("12.5"), "0.000", "12.500"},
        {QVariant("12.5"), "0", "13"},
        {QVariant(42), "00000", "00042"},
        {QVariant(123456), "00000", "123456"},
        {QVariant("0.5"), "#.00", ".50"},
        {QVariant("-1234567.891"), "#,##0.00", "-1,234,567.89"},
        {QVariant("-0.001"), "0.00", "0.00"},
        {QVariant("0.12345"), "0.000000", "0.123500"},
        {QVariant("n/a"), "0.00", "n/a"},
        {QVariant(), "0.00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " " + c.format);
        EXPECT_EQ(fieldText(c.value, c.format, {}), QString::fromUtf8(c.text));
    }
    // With only a date format, both ISO text and a QDate are formatted, while text that is no date
    // is kept. With neither format, the value's plain text is shown.
    EXPECT_EQ(fieldText(QVariant("2024-12-31"), {}, "dd-MM-yyyy"), "31-12-2024");
    EXPECT_EQ(fieldText(QVariant(QDate(2025, 1, 2)), {}, "d/M/yy"), "2/1/25");
    EXPECT_EQ(fieldText(QVariant("soon"), {}, "dd-MM-yyyy"), "soon");
    EXPECT_EQ(fieldText(QVariant(12.5), {}, {}), "12.5");
    // isNumberFormat refuses the empty format, a bare point, two points, # after the point and any
    // other character.
    for (const char* bad : {"", ".", "0.0.0", "0.#", "x0"})
        EXPECT_FALSE(isNumberFormat(bad)) << bad;
}

TEST(ReportLayout, ParametersTakeTheirTypesAndTheQueryBindsThem)
{
    // Picture is emptied so this test need not write logo.png first.
    const LayoutResult r = parse(layoutText().replace("Picture = logo.png", "Picture ="));
    ASSERT_TRUE(r.layout.has_value()) << r.error.toStdString();
    const Layout& l = *r.layout;
    struct Case {
        int parameter;
        QVariant given;
        QVariant bound;   // invalid: refused
    };
    // Parameter 0 is Number, 1 is Decimal, 2 is Date and 3 is Text, in the order written. Number
    // takes any whole value, even "12.00", a trimmed " 7 " or true, but not 12.5. Decimal drops
    // group commas and carries four places. Date takes dd-MM-yyyy text or a QDate and binds ISO
    // text. Text keeps its blanks. A refusal's error names the parameter.
    const Case cases[] = {
        {0, QVariant("00042"), QVariant(qint64(42))},
        {0, QVariant(" 7 "), QVariant(qint64(7))},
        {0, QVariant(true), QVariant(qint64(1))},
        {0, QVariant("12.00"), QVariant(qint64(12))},
        {0, QVariant("12.5"), QVariant()},
        {0, QVariant("seven"), QVariant()},
        {1, QVariant("1234.5"), QVariant("1234.5000")},
        {1, QVariant("1,234.5"), QVariant("1234.5000")},
        {1, QVariant("12.5.0"), QVariant()},
        {2, QVariant("31-12-2024"), QVariant("2024-12-31")},
        {2, QVariant(QDate(2024, 2, 29)), QVariant("2024-02-29")},
        {2, QVariant("yesterday"), QVariant()},
        {3, QVariant(" as typed "), QVariant(" as typed ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toString().toStdString());
        QString error;
        const auto v = parameterValue(l.parameters[size_t(c.parameter)], c.given, &error);
        if (c.bound.isValid()) {
            ASSERT_TRUE(v.has_value()) << error.toStdString();
            EXPECT_EQ(v->toString(), c.bound.toString());
        } else {
            EXPECT_FALSE(v.has_value());
            EXPECT_TRUE(error.contains(l.parameters[size_t(c.parameter)].name)) << error.toStdString();
        }
    }

    QString error;
    // The values are given in parameter order: company, minimum, from, name.
    const std::vector<QVariant> values = {qint64(3), "5.0000", "2024-01-01", "x"};
    // On Sqlite the query becomes a subquery named selected, with its trailing ; dropped, and the
    // selection becomes its WHERE. Each :name becomes ? with a cast by type, Number to BIGINT and
    // Decimal to NUMERIC. values gains one entry per use, so company's 3 comes first and minimum's
    // "5.0000" second. The quoted ':not a parameter' is left alone.
    auto own = bindQuery(l, l.selection, values, pv::db::Engine::Sqlite, &error);
    ASSERT_TRUE(own.has_value()) << error.toStdString();
    EXPECT_EQ(own->sql, "SELECT * FROM (\nSELECT pvno, party, amount -- the ; here is in a comment\nFROM tblPV\n"
                        "WHERE compAutokey = CAST(? AS BIGINT) AND party <> ':not a parameter'\nORDER BY pvno\n) AS selected "
                        "WHERE (\namount > CAST(? AS NUMERIC)\n)");
    EXPECT_EQ(own->values, QVariantList({qint64(3), "5.0000"}));
    // A given selection replaces the layout's own. Text parameters take no cast, so on Postgres
    // :name becomes a bare ?; used twice, it is bound twice, after the query's company.
    auto given = bindQuery(l, "party = :name OR party = :name", values, pv::db::Engine::Postgres, &error);
    ASSERT_TRUE(given.has_value());
    EXPECT_TRUE(given->sql.endsWith("WHERE (\nparty = ? OR party = ?\n)")) << "texts take the type of what they meet";
    EXPECT_EQ(given->values, QVariantList({qint64(3), "x", "x"}));
    // An undeclared parameter in the selection is refused, and so is a second statement.
    EXPECT_FALSE(bindQuery(l, "party = :other", values, pv::db::Engine::Sqlite, &error).has_value());
    EXPECT_TRUE(error.contains(":other")) << error.toStdString();
    EXPECT_FALSE(bindQuery(l, "1 = 1; DROP TABLE tblPV", values, pv::db::Engine::Sqlite, &error).has_value());
}

TEST(ReportLayout, ShippedLayoutsRead)
{
    // Each shipped layout must read as it is, with an Image1 in the page header, a words control
    // in the report footer and chkAuto as its first parameter.
    for (const char* file : {"Rpt/rptPV1.pvl", "Rpt/rptRV1.pvl", "Reports/rptChPv1.pvl"}) {
        SCOPED_TRACE(file);
        const LayoutResult r = readLayout(pvtest::dataDir() + "/" + file);
        ASSERT_TRUE(r.layout.has_value()) << r.error.toStdString();
        EXPECT_NE(r.layout->pageHeader.control("Image1"), nullptr);
        EXPECT_NE(r.layout->reportFooter.control("words"), nullptr);
        EXPECT_EQ(r.layout->parameters.front().name, "chkAuto");
    }
}

namespace {

// The text with one key of one section set, as a person would edit it.
QString withKey(QString text, const QString& section, const QString& key, const QString& value)
{
    // The key is searched from the section's header onward. next marks where the following section
    // starts, and the match must fall before it, or the edit would land in a later section. Only
    // the first matching line is replaced, and the whole of it, so none of the old value remains.
    const int start = text.indexOf("[" + section + "]");
    EXPECT_GE(start, 0) << section.toStdString();
    const QRegularExpression line("\n" + QRegularExpression::escape(key) + " = [^\n]*");
    const QRegularExpressionMatch m = line.match(text, start);
    const int next = text.indexOf("\n[", start + 1);
    EXPECT_TRUE(m.hasMatch() && (next < 0 || m.capturedStart() < next)) << (section + " " + key).toStdString();
    return text.replace(m.capturedStart(), m.capturedLength(), "\n" + key + " = " + value);
}

} // namespace

TEST(ReportLayout, TheGuidesExampleChangesToThePaymentVoucher)
{
    QString text = QString::fromUtf8(coretest::readFile(pvtest::dataDir() + "/Rpt/rptPV1.pvl"));
    ASSERT_FALSE(text.isEmpty());
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } edits[] = {
        {"PageHeader.Title", "Text", "Cash Payment"},
        {"PageHeader.Image1", "Left", "0"},
        {"PageHeader.lblComp", "Left", "2600"},
        {"PageHeader.lblAdd", "Left", "2600"},
        {"PageHeader.lblAmt", "Font", "Arial, 14, Bold"},
        {"PageHeader.lblAmt", "Height", "360"},
        {"PageHeader.AmountBox", "Height", "450"},
        {"ReportFooter.Sign3Caption", "Text", "Director"},
        {"PageHeader.VDate", "DateFormat", "d MMMM yyyy"},
        {"Detail", "Height", "480"},
        {"Detail.billno", "Height", "450"},
        {"Detail.billdate", "Height", "450"},
        {"Detail.descr", "Height", "450"},
        {"Detail.amount", "Height", "450"},
        {"Detail.RowLine", "Top", "479"},
    };
    // The edits are applied to the shipped text one after another through withKey, and the result
    // must still read.
    for (const auto& e : edits)
        text = withKey(text, e.section, e.key, e.value);
    const LayoutResult r = parseLayout(text, "rptPV1.pvl");
    ASSERT_TRUE(r.layout.has_value()) << r.error.toStdString();

    Rows rows;
    // One row supplies every column the voucher uses, and the line description is long enough to
    // wrap within its 450-twip box.
    rows.columns = {"pvno", "bank", "cno", "amount", "party", "ref", "cdate", "vdate", "displayname", "address",
                    "billno", "billdate", "linedescr", "lineamount", "linetotal"};
    const QString longText = "Rent of the office on the second floor for the months of May, June and July";
    rows.values.push_back({7, "Bank", 1, "10", "Payee", "Rent", "2025-01-02", "2025-01-02", "Company", "Address", "B-1",
                           "15-12-2024", longText, "10", "10"});
    QString error;
    // The single value binds to the layout's first parameter.
    const auto doc = layOut(*r.layout, rows, {qint64(1)}, &error);
    ASSERT_TRUE(doc.has_value()) << error.toStdString();
    QStringList texts;
    double firstTop = -1, lastTop = -1;
    // Only the text items of the first page are collected. A wrapped description becomes several
    // items: the one the long text starts with is its first line, and the one it ends with is its
    // last, which must sit lower. "2 January 2025" shows the DateFormat edit applied to
    // 2025-01-02.
    for (const PageItem& item : doc->pages.at(0)) {
        if (item.kind != PageItem::Kind::Text)
            continue;
        texts << item.text;
        if (longText.startsWith(item.text))
            firstTop = item.rect.top();
        else if (longText.endsWith(item.text))
            lastTop = item.rect.top();
    }
    EXPECT_TRUE(texts.contains("Cash Payment"));
    EXPECT_TRUE(texts.contains("Director"));
    EXPECT_TRUE(texts.contains("2 January 2025"));
    EXPECT_GT(firstTop, 0) << "the description begins on its first line";
    EXPECT_GT(lastTop, firstTop) << "and goes on below it";
}

TEST(ReportLayout, APictureFromAColumnInItsSizing)
{
    const QString text = "[Detail]\nHeight = 1000\n"
                         "[Detail.Stamp]\nType = Picture\nField = img\nLeft = 100\nTop = 0\nWidth = 2000\nHeight = 1000\n"
                         "Sizing = Zoom\n";
    const LayoutResult r = parse(text);
    ASSERT_TRUE(r.layout.has_value()) << r.error.toStdString();
    QImage wide(100, 25, QImage::Format_RGB32);   // 96 dpi: 1500 x 375 twips
    wide.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(wide.save(&buffer, "PNG"));
    Rows rows;
    // The column is named IMG while the control's Field is img, so column names match without
    // regard to case. Of the three rows, only the PNG bytes make a picture; the null value and the
    // bytes that are no image show nothing.
    rows.columns = {"IMG"};
    rows.values = {{png}, {QVariant()}, {QByteArray("not a picture")}};
    QString error;
    const auto doc = layOut(*r.layout, rows, {}, &error);
    ASSERT_TRUE(doc.has_value()) << error.toStdString();
    // Zoom trace: the 1500 x 375 twip image scaled by the smaller ratio, 2000 / 1500, fills the
    // 2000 x 1000 box as 2000 x 500. Centring leaves (1000 − 500) / 2 = 250 above it. The page
    // item also adds the control's Left of 100 and an offset of 720 on each axis for this layout.
    std::vector<QRectF> placed;
    for (const PageItem& item : doc->pages.at(0))
        if (item.kind == PageItem::Kind::Picture)
            placed.push_back(item.rect);
    ASSERT_EQ(placed.size(), 1u) << "rows without a picture show none";
    // As large as fits, its shape kept, in the middle of its box.
    EXPECT_EQ(placed[0], QRectF(720 + 100, 720 + 250, 2000, 500));
}
