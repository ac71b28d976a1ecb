// Copying a design with its settings: a catalogue template onto an account,
// an older design (complete and short rows) onto an account and into the
// catalogue; one transaction each, one design and one settings row per target.
#include <QStringList>

#include "designs/designcopy.h"
#include "designs_fixture.h"
#include "olderdesigns.h"

using namespace pv;
using designs::CopyOutcome;
using dstest::designText;
using dstest::designValue;
using dstest::OlderDesigns;
using dstest::settingsValue;
using designs::RowLookup;
using designs::StoredRow;

namespace {

// A stored row read back, every column as text.
QStringList readRow(const QString& sql, const QVariantList& params)
{
    // Reads only the first row the query returns. A failed open is reported but does not stop the
    // test. Callers compare the whole list, so it can be checked against a copy taken before.
    db::RecordSet rs(db::mainCon());
    EXPECT_TRUE(rs.open(sql, params)) << rs.lastError().toStdString();
    QStringList out;
    // No row gives an empty list. For an account without a design, `design(acc).value(41)` is then
    // an empty string, and before/after comparisons still hold.
    if (rs.recordCount() == 0)
        return out;
    // NULL columns become "<null>" so an unset column is told apart from empty text. The test of
    // an account without a settings row depends on this: it expects five "<null>" entries.
    for (int i = 0; i < rs.fieldCount(); ++i)
        out << (rs.field(i).isNull() ? QStringLiteral("<null>") : rs.text(i));
    return out;
}

// Takes the first column of the first row as an int. Queries called without params get an empty
// list.
int count(const QString& sql, const QVariantList& params = {})
{
    return db::scalar(db::mainCon(), sql, params).toInt();
}

// Template rows and settings rows are written by stored column position. The checks here read them
// back by the same positions, so the column order of the tables is part of what is tested.
class DesignCopyTest : public dstest::DesignsTest {
protected:
    // A catalogue template with its settings row; its key.
    static qint64 addTemplate(const QString& name, qint64 series, int base)
    {
        // Only the series and the name are named here. The design values then fill the stored
        // columns from position 3 on, which is why the catalogue checks call `expectDesign(t, 3,
        // ...)`.
        db::Values d{{"PSAutokey", series}, {"bankname", name}};
        const QStringList cols = schema::storedColumns(con(), "tblPBankDet").value();
        for (int i = 0; i < designs::designValueCount; ++i)
            d.append({cols[3 + i], designValue(base, i, name)});
        // The insert names PDAutokey as the generated key to return. The settings row below is
        // tied to the template through that key.
        const qint64 key = db::insert(con(), "tblPBankDet", d, "PDAutokey").toLongLong();
        db::Values s{{"PDAutokey", key}};
        const QStringList scols = schema::storedColumns(con(), "tblPBankSettings").value();
        // Settings values fill the stored columns from position 2 on, after the row's own key and
        // PDAutokey. Position 1 is later compared with the template key.
        for (int j = 0; j < designs::settingsValueCount; ++j)
            s.append({scols[2 + j], settingsValue(j, name)});
        EXPECT_TRUE(db::insert(con(), "tblPBankSettings", s).isValid()) << con().lastError().toStdString();
        return key;
    }

    static QStringList design(qint64 acc)
    {
        return readRow("SELECT * FROM tblBankDetails WHERE AccAutokey = ?", {acc});
    }
    static QStringList accountSettings(qint64 acc)
    {
        return readRow("SELECT * FROM tblBankSettings WHERE AccAutokey = ?", {acc});
    }
    static QStringList templateRow(const QString& name)
    {
        return readRow("SELECT * FROM tblPBankDet WHERE bankname = ?", {name});
    }
    static QStringList templateSettings(qint64 key)
    {
        return readRow("SELECT * FROM tblPBankSettings WHERE PDAutokey = ?", {key});
    }
    static int designRows(qint64 acc) { return count("SELECT count(*) FROM tblBankDetails WHERE AccAutokey = ?", {acc}); }
    static int settingsRows(qint64 acc)
    {
        return count("SELECT count(*) FROM tblBankSettings WHERE AccAutokey = ?", {acc});
    }

    // Design value i at stored position first + i of `row`, as the source
    // named `tag` gave it, or the short-row fill.
    static void expectDesign(const QStringList& row, int first, int base, const QString& tag, bool shortRow,
                             const QString& shortName)
    {
        // Stops the check before indexing past a row that came back short or empty.
        ASSERT_GE(row.size(), first + designs::designValueCount);
        for (int i = 0; i < designs::designValueCount; ++i) {
            QString want = designText(base, i, tag);
            // A short source carries 35 design values, so values 35 to 39 are not in it. The copy
            // must fill value 39 with the target's name and values 35 to 38 with "200". For
            // example, copying onto account "ACC-1" expects "200" at positions 37 to 40 and
            // "ACC-1" at position 41.
            if (shortRow && i >= 35)
                want = i == 39 ? shortName : QStringLiteral("200");
            EXPECT_EQ(row[first + i], want) << "design value " << i;
        }
    }
    static void expectSettings(const QStringList& row, const QString& tag, bool shortRow)
    {
        ASSERT_GE(row.size(), 2 + designs::settingsValueCount);
        // The fill for a short settings row of 6 values. Settings value j, for j from 6 on,
        // expects `fill[j - 6]`.
        const QStringList fill{"None", "Left", "E", "", ""};
        for (int j = 0; j < designs::settingsValueCount; ++j)
            EXPECT_EQ(row[2 + j], shortRow && j >= 6 ? fill[j - 6] : settingsValue(j, tag)) << "settings value " << j;
    }
};

TEST_F(DesignCopyTest, TemplateOntoAccountsWithAndWithoutDesign)
{
    // A second template is present so the lookup must pick by name, not take the first row.
    addTemplate("FIRST LEAF", 1, 1000);
    const qint64 tpl = addTemplate("WIDE LEAF", 1, 2000);
    designs::CatalogueSource catalogue(con());

    const qint64 withDesign = account("HAS-1");
    const qint64 withoutDesign = account("NEW-2", false);
    // The account's own symbol, currency and Arabic names are not the design's.
    ASSERT_TRUE(db::update(con(), "tblBankSettings",
                           {{"symbol", "*"}, {"curname", "Dinar"}, {"block", "1"}, {"ar1", "a1"}, {"Ar2", "a2"}},
                           "AccAutokey = ?", {withDesign}));
    const QStringList before = design(withDesign);
    const QStringList settingsBefore = accountSettings(withDesign);

    struct Case {
        qint64 acc;
        CopyOutcome outcome;
    };
    // The account with a design must be updated in place and the account without one must get a
    // design added. Both have a settings row from `account()`, so settings are copied in both
    // cases. The lower-case name still finds "WIDE LEAF".
    for (const Case& c : {Case{withDesign, CopyOutcome::Updated}, Case{withoutDesign, CopyOutcome::Added}}) {
        const auto r = designs::copyToAccount(con(), catalogue, "wide leaf", {c.acc, "ignored"});
        EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        EXPECT_TRUE(r.settingsCopied);
        EXPECT_EQ(designRows(c.acc), 1);
        EXPECT_EQ(settingsRows(c.acc), 1);
        const QStringList d = design(c.acc);
        expectDesign(d, 2, 2000, "WIDE LEAF", false, {});
        // Column 1 holds the account key. It must be the target's, not anything carried from the
        // template.
        EXPECT_EQ(d[1], QString::number(c.acc));
        expectSettings(accountSettings(c.acc), "WIDE LEAF", false);
    }
    // The rewritten rows keep their keys and the settings the design does not carry.
    EXPECT_EQ(design(withDesign)[0], before[0]);
    const QStringList after = accountSettings(withDesign);
    EXPECT_EQ(after[0], settingsBefore[0]);
    EXPECT_EQ(after.mid(13), (QStringList{"*", "Dinar", "1", "a1", "a2"}));

    // Applied twice: the same rows again.
    EXPECT_EQ(designs::copyToAccount(con(), catalogue, "WIDE LEAF", {withDesign, {}}).outcome,
              CopyOutcome::Updated);
    EXPECT_EQ(designRows(withDesign), 1);
    EXPECT_EQ(settingsRows(withDesign), 1);
    // The source template's settings row is still there and reads back all 13 columns.
    EXPECT_EQ(templateSettings(tpl).size(), 13);
}

TEST_F(DesignCopyTest, AccountWithoutSettingsRowGetsOneWithItsOwnColumnsEmpty)
{
    addTemplate("LEAF", 1, 300);
    const qint64 acc = account("BARE-1", false);
    // Removes the settings row that `account()` created, so the copy has to insert one.
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblBankSettings WHERE AccAutokey = ?", {acc}));
    designs::CatalogueSource catalogue(con());
    const auto r = designs::copyToAccount(con(), catalogue, "LEAF", {acc, {}});
    ASSERT_EQ(r.outcome, CopyOutcome::Added) << r.error.toStdString();
    const QStringList s = accountSettings(acc);
    expectSettings(s, "LEAF", false);
    // The account-owned columns of the inserted settings row are left NULL.
    EXPECT_EQ(s.mid(13), QStringList(5, "<null>"));
}

TEST_F(DesignCopyTest, OlderDesignsOntoAccountAndIntoCatalogue)
{
    struct Case {
        int designValues, settingsValues;
        bool shortDesign, shortSettings;
    };
    const Case cases[] = {
        {40, 11, false, false},   // 41 and 12 columns
        {35, 6, true, true},      // 36 and 7 columns
        {39, 11, false, false},   // 40 columns count as complete; the missing bname stays as it was
        {40, 6, false, true},
    };
    // `n` names the design, sets its base to 100 × (n + 1) so values differ per case, and chooses
    // whether the account already has a design (even `n`).
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString name = QStringLiteral("Old Bank %1").arg(n);
        OlderDesigns older;
        // Another design is added first, so the lookup must match the name and not take the first
        // row.
        older.add("someone else", 9000, 40, 11);
        older.add(name, 100 * (n + 1), c.designValues, c.settingsValues);

        const QString label = QStringLiteral("ACC-%1").arg(n);
        const qint64 acc = account(label, n % 2 == 0);
        // Position 41 is design value 39 (2 + 39), the bname. It is read before the copy so a
        // 39-value source can be shown to leave it alone.
        const QString bnameBefore = design(acc).value(41);
        auto r = designs::copyToAccount(con(), older, name, {acc, label});
        ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
        EXPECT_EQ(r.outcome, n % 2 == 0 ? CopyOutcome::Updated : CopyOutcome::Added);
        QStringList d = design(acc);
        if (c.designValues == 39) {
            // A complete row without its last value: bname keeps what it had.
            EXPECT_EQ(d[41], n % 2 == 0 ? bnameBefore : QStringLiteral("<null>"));
            // Put in place of the kept value so that `expectDesign` can check all 40 values in one
            // pass.
            d[41] = designText(100 * (n + 1), 39, name);
        }
        expectDesign(d, 2, 100 * (n + 1), name, c.shortDesign, label);
        expectSettings(accountSettings(acc), name, c.shortSettings);

        // Into the catalogue under a name typed in lower case.
        const QString typed = QStringLiteral("new leaf %1").arg(n);
        // Series 7. The catalogue name is typed in lower case and must be stored in upper case.
        r = designs::copyToCatalogue(con(), older, name, {typed, 7});
        ASSERT_EQ(r.outcome, CopyOutcome::Added) << r.error.toStdString();
        QStringList t = templateRow(typed);
        ASSERT_FALSE(t.isEmpty());
        EXPECT_EQ(t[1], "7");
        EXPECT_EQ(t[2], typed.toUpper());
        if (c.designValues == 39) {
            // A new template has no earlier bname, so a 39-value source leaves position 42 (3 +
            // 39) NULL.
            EXPECT_EQ(t[42], "<null>");
            t[42] = designText(100 * (n + 1), 39, name);
        }
        // The short-row fill uses the name as typed, not the upper-cased stored name.
        expectDesign(t, 3, 100 * (n + 1), name, c.shortDesign, typed);
        expectSettings(templateSettings(t[0].toLongLong()), name, c.shortSettings);
        ++n;
    }
}

TEST_F(DesignCopyTest, CatalogueTemplateRewrittenByNameAndAddedWithTheNewKey)
{
    OlderDesigns older;
    older.add("Old", 100, 40, 11);
    older.add("Other", 500, 35, 6);
    // Keys with a gap: the new template's settings follow the key it was given.
    addTemplate("GONE 1", 1, 1);
    const qint64 gone = addTemplate("GONE 2", 1, 1);
    ASSERT_TRUE(db::exec(con(), "DELETE FROM tblPBankDet WHERE PDAutokey = ?", {gone}));

    auto r = designs::copyToCatalogue(con(), older, "Old", {"CITY LEAF", 3});
    ASSERT_EQ(r.outcome, CopyOutcome::Added) << r.error.toStdString();
    const QString key = templateRow("CITY LEAF")[0];
    EXPECT_GT(key.toLongLong(), gone);
    EXPECT_EQ(templateSettings(key.toLongLong()).value(1), key);

    // Named again in another case, from another design and series (0: a series no longer there).
    r = designs::copyToCatalogue(con(), older, "Other", {"city leaf", 0});
    ASSERT_EQ(r.outcome, CopyOutcome::Updated) << r.error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblPBankDet WHERE bankname = 'CITY LEAF'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblPBankSettings WHERE PDAutokey = ?", {key}), 1);
    const QStringList t = templateRow("CITY LEAF");
    EXPECT_EQ(t[0], key);
    EXPECT_EQ(t[1], "0");
    // Value 39 is filled with "city leaf" as typed, while the stored bankname stays "CITY LEAF".
    expectDesign(t, 3, 500, "Other", true, "city leaf");
    expectSettings(templateSettings(key.toLongLong()), "Other", true);
}

TEST_F(DesignCopyTest, NothingWrittenWhenTheSourceOrTargetIsWanting)
{
    const qint64 acc = account("KEEP-1");
    addTemplate("LEAF", 1, 10);
    const QStringList before = design(acc);
    const QStringList settingsBefore = accountSettings(acc);
    const int templates = count("SELECT count(*) FROM tblPBankDet");
    designs::CatalogueSource catalogue(con());

    OlderDesigns older;
    older.add("Bad", 1, 40, 11);
    // Index 0 holds the name, so index 5 is design value 4, a twips number. Text there must fail
    // the write.
    older.details[0][5] = "wide";   // a place that is not a number
    OlderDesigns unreadable;
    unreadable.add("Old", 1, 40, 11);
    // A non-empty `settingsError` makes the source's settings lookup return no row together with
    // that message.
    unreadable.settingsError = "the settings table cannot be read";

    struct Case {
        const char* what;
        designs::DesignSource* source;
        QString name;
        qint64 acc;
        CopyOutcome outcome;
    };
    const Case cases[] = {
        {"no such template", &catalogue, "NO LEAF", acc, CopyOutcome::NoSourceDesign},
        {"no such older design", &older, "Missing", acc, CopyOutcome::NoSourceDesign},
        {"no account", &catalogue, "LEAF", 0, CopyOutcome::Failed},
        {"a value its column cannot take", &older, "Bad", acc, CopyOutcome::Failed},
        {"settings unreadable", &unreadable, "Old", acc, CopyOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = designs::copyToAccount(con(), *c.source, c.name, {c.acc, "X"});
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome == CopyOutcome::Failed) {
            EXPECT_FALSE(r.error.isEmpty());
        }
        // After every case the kept account's rows are unchanged and no design exists for key 0.
        EXPECT_EQ(design(acc), before);
        EXPECT_EQ(accountSettings(acc), settingsBefore);
        EXPECT_EQ(designRows(0), 0);
        // The older sources are also copied into the catalogue and must give the same outcome with
        // no template added. The catalogue source is skipped here.
        if (c.source != &catalogue) {
            EXPECT_EQ(designs::copyToCatalogue(con(), *c.source, c.name, {"NEW", 1}).outcome, c.outcome);
            EXPECT_EQ(count("SELECT count(*) FROM tblPBankDet"), templates);
        }
    }
    // The messages are compared exactly, including the "\r\n" and the trailing spaces.
    EXPECT_EQ(designs::olderCopyMessage({CopyOutcome::NoSourceDesign, false, {}}),
              "Cannot Copy the design \r\nThe selected Bank Design not Exist.");
    EXPECT_EQ(designs::olderCopyMessage({CopyOutcome::Updated, true, {}}), "Design Updated Successfully ");
    EXPECT_EQ(designs::olderCopyMessage({CopyOutcome::Added, true, {}}), "Design Copied Successfully ");
}

TEST_F(DesignCopyTest, FailingSettingsWriteLeavesTheDesignAsItWas)
{
    const qint64 acc = account("LOCK-1");
    const qint64 fresh = account("LOCK-2", false);
    addTemplate("LEAF", 1, 10);
    // The settings table refuses every change.
    if (pvtest::onPostgres()) {
        ASSERT_TRUE(db::exec(con(), "CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                    "RAISE EXCEPTION 'settings are locked'; END $$ LANGUAGE plpgsql"));
        ASSERT_TRUE(db::exec(con(), "CREATE TRIGGER lockSettings BEFORE INSERT OR UPDATE ON tblBankSettings "
                                    "FOR EACH ROW EXECUTE FUNCTION refuse()"));
    } else {
        for (const char* when : {"INSERT", "UPDATE"})
            ASSERT_TRUE(db::exec(con(), QStringLiteral("CREATE TRIGGER lock%1 BEFORE %1 ON tblBankSettings BEGIN "
                                                       "SELECT RAISE(ABORT, 'settings are locked'); END")
                                            .arg(QLatin1String(when))));
    }
    const QStringList before = design(acc);
    designs::CatalogueSource catalogue(con());
    // `acc` goes through the update path and `fresh` through the add path. Each must fail on the
    // settings write.
    for (qint64 a : {acc, fresh}) {
        const auto r = designs::copyToAccount(con(), catalogue, "LEAF", {a, {}});
        EXPECT_EQ(r.outcome, CopyOutcome::Failed);
        // Said in words: neither the driver's text nor the statement.
        EXPECT_EQ(r.error, con().lastErrorInWords());
        for (const char* raw : {"settings are locked", "tblBankSettings"})
            EXPECT_FALSE(r.error.contains(QLatin1String(raw))) << r.error.toStdString();
    }
    // The account's design is unchanged and `fresh` has no design row. The design write is undone
    // together with the failed settings write.
    EXPECT_EQ(design(acc), before);
    EXPECT_EQ(designRows(fresh), 0);
}

} // namespace
