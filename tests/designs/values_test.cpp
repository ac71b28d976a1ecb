// How stored texts reach the dialog's boxes, what counts as a number, and
// the entries of the printer lists.
#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

#include "designs/settingsvalues.h"

using namespace pv::designs;

namespace {

TEST(SettingsValues, Numbers)
{
    struct Case {
        const char* text;
        bool number;
    };
    const Case cases[] = {
        {"5", true},      {" 15 ", true},  {"-2.5", true}, {"+3", true},  {"1e3", true},  {"0", true},
        {"", false},      {" ", false},    {"#", false},   {"$", false},  {"5a", false},  {"1,5", false},
        {"abc", false},   {"-", false},    {".", false},   {"inf", false}, {"nan", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(SettingsValues, CheckBoxesTakeStoredNumbers)
{
    struct Case {
        bool before;
        const char* stored;
        bool after;
    };
    const Case cases[] = {
        {false, "1", true}, {true, "0", false},  {false, "2", true},  {true, "-1", true},
        {true, "", true},   {false, "", false},  {true, "yes", true}, {false, "0.4", false},
    };
    // One box is reused for every case, so each case sets its starting tick first; the cases that
    // leave the box unchanged ("", "yes") would otherwise depend on the case before them.
    QCheckBox box;
    for (const Case& c : cases) {
        box.setChecked(c.before);
        setBoxState(&box, QString::fromUtf8(c.stored));
        EXPECT_EQ(box.isChecked(), c.after) << c.before << " '" << c.stored << "'";
        // Whatever text was stored, boxState reports only "1" or "0" after setBoxState.
        EXPECT_EQ(boxState(&box), c.after ? "1" : "0");
    }
}

TEST(SettingsValues, ListsTakeTheirEntriesEditableListsAnyText)
{
    QComboBox choose;
    choose.addItems({"Normal", "Bold", "Italic", "BoldItalic"});
    // With no entry selected, the first call shows that matching is case-insensitive: "bold"
    // selects "Bold".
    choose.setCurrentIndex(-1);
    setListText(&choose, "bold");
    EXPECT_EQ(choose.currentText(), "Bold");
    setListText(&choose, "Heavy");   // not listed: the box keeps its entry
    EXPECT_EQ(choose.currentText(), "Bold");
    setListText(&choose, "");
    EXPECT_EQ(choose.currentText(), "Bold");

    // An editable list takes any text as its current text, including empty text, where a fixed
    // list keeps its last entry.
    QComboBox type;
    type.setEditable(true);
    type.addItems({"Fils", "Cents"});
    setListText(&type, "Halala");
    EXPECT_EQ(type.currentText(), "Halala");
    setListText(&type, "");
    EXPECT_EQ(type.currentText(), "");
}

TEST(SettingsValues, PrinterLists)
{
    const QString pdf = "Plumavex PDF";
    struct Case {
        QStringList devices;
        QStringList entries;
    };
    // The PDF device comes last in every case, even when missing from the devices; with no other
    // device, "(No Printer Installed)" comes before it.
    const Case cases[] = {
        {{pdf}, {"(No Printer Installed)", pdf}},
        {{}, {"(No Printer Installed)", pdf}},
        {{"Cheques", pdf}, {"Cheques", pdf}},
        {{"Office", "Cheques", pdf}, {"Office", "Cheques", pdf}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printerChoices(c.devices, pdf), c.entries) << c.devices.join(",").toStdString();
}

} // namespace
