/*
 * Tests reading values from INI files: section and key names match without regard to case, values
 * are trimmed, and anything not found gives the default. A null key returns the section's key
 * names as one list, which completeKeyNames turns into whole names. The results are cut at a fixed
 * length. Files that are not UTF-8 are read through a code page.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/inifile.h"
#include "testenv.h"

using namespace pv::ini;

namespace {
QString writeFile(const QByteArray& content)
{
    // Every call writes to the same file name in the test folder, replacing the file from the
    // previous call.
    QString p = QDir(pvtest::tempDir()).filePath("t_lng.ini");
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return p;
}
} // namespace

TEST(IniFile, ValuesKeysAndDefaults)
{
    // The file uses CRLF line ends, and " x " is returned trimmed to "x".
    QString p = writeFile("[IDENTIFICATION]\r\nlanguage=English\r\n[frmDate]\r\nCaption=Date Format\r\nLabel1(3)= x \r\n");
    EXPECT_EQ(readProfileString(p, "identification", "LANGUAGE", "?"), "English");
    EXPECT_EQ(readProfileString(p, "frmDate", "label1(3)", "?"), "x");
    EXPECT_EQ(readProfileString(p, "frmDate", "missing", "?"), "?");
    EXPECT_EQ(readProfileString(p, "nosection", "x", "?"), "?");
    EXPECT_EQ(readProfileString("/no/such/file", "a", "b", "?"), "?");
    // A null key gives the section's key names, in file order, instead of a value. For a section
    // that does not exist it gives the default.
    QString list = readProfileString(p, "FRMDATE", QString(), "?");
    EXPECT_EQ(completeKeyNames(list), (QStringList{"Caption", "Label1(3)"}));
    EXPECT_EQ(readProfileString(p, "none", QString(), "?"), "?");
}

TEST(IniFile, CutsFollowTheBuffer)
{
    QByteArray value(600, 'v');
    // 449 characters of names and terminators fit; one more does not.
    QByteArray fits, over;
    QStringList fitsNames, overNames;
    int used = 0;
    // Each "keyNNNNNN" name is 9 characters plus a terminator, so 44 of them take exactly 440.
    for (int i = 0; used + 10 <= 440; ++i) {   // 44 names of 9 characters and a terminator
        QByteArray name = "key" + QByteArray::number(i).rightJustified(6, '0');
        fits += name + "=x\n";
        fitsNames << name;
        used += 10;
    }
    // 44 names use 440; a last name of 8 characters brings it to 449 exactly.
    fits += "lastkey8=x\n";
    fitsNames << "lastkey8";
    // The extra "z" and its terminator bring the list to 451, so it is cut part-way into
    // "lastkey8". completeKeyNames drops the cut name.
    over = fits + "z=x\n";   // 451: cut at 448, inside "lastkey8"
    overNames = fitsNames.mid(0, fitsNames.size() - 1);

    QString p = writeFile("[big]\n" + fits + "[over]\n" + over + "[v]\nlong=" + value + "\n");
    EXPECT_EQ(completeKeyNames(readProfileString(p, "big", QString(), "")), fitsNames);
    EXPECT_EQ(completeKeyNames(readProfileString(p, "over", QString(), "")), overNames);
    // A 600-character value is cut to the same 449 characters.
    EXPECT_EQ(readProfileString(p, "v", "long", "").size(), 449);
}

TEST(IniFile, EightBitFilesUseTheCodePage)
{
    // A file whose bytes are not valid UTF-8 is read through a code page. The second file, written
    // as UTF-8, gives the same text.
    QString p = writeFile("[a]\nk=caf\xe9\n");
    EXPECT_EQ(readProfileString(p, "a", "k", ""), QString::fromUtf8("café"));
    QString q = writeFile("[a]\nk=caf\xc3\xa9\n");
    EXPECT_EQ(readProfileString(q, "a", "k", ""), QString::fromUtf8("café"));
}
