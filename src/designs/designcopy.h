#pragma once
// Copying a cheque design together with its print settings from one kind of
// row into another: a catalogue template onto an account, a design of an
// older database onto an account or into the catalogue.
//
// Every kind of row holds the 40 design values and the 11 settings values in
// the same order, each starting at its own position (the row layout below),
// so a copy is one walk over the values that moves each by the difference
// between the two layouts. A row of an older database may be short: it ends
// after the stamp position (design) or the fraction word (settings), and the
// values it lacks are filled with fixed defaults.
//
// A copy is one transaction: the design row and the settings row of the
// target are both written or neither is. The target keeps a single design
// row and a single settings row: an existing row is rewritten, a missing
// one is added.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

#include "platform/db.h"

class QWidget;

namespace pv::designs {

inline constexpr int designValueCount = 40;
inline constexpr int settingsValueCount = 11;
// A short row of an older database holds the first 35 design values and the
// first 6 settings values.
inline constexpr int shortDesignValueCount = 35;
inline constexpr int shortSettingsValueCount = 6;

// Where the values sit in the rows of one kind of table: the stored position
// of the first design value and of the first settings value, and the column
// counts from which a row is complete (0: rows of that kind always are).
struct RowLayout {
    int firstDesignValue = 0;
    int firstSettingsValue = 0;
    int completeDesignColumns = 0;
    int completeSettingsColumns = 0;
};

// tblBankDetails / tblBankSettings: key, account, values.
inline constexpr RowLayout accountRows{2, 2, 0, 0};
// tblPBankDet: key, series, name, values; tblPBankSettings: key, template, values.
inline constexpr RowLayout catalogueRows{3, 2, 0, 0};
// An older database's details / Settings: name, values; 40 and 12 columns
// and more are complete rows.
inline constexpr RowLayout olderRows{1, 1, 40, 12};

// One stored row, every column in stored order.
using StoredRow = QVector<QVariant>;

// A read by name: the row when one was found; a non-empty error when the
// read failed.
struct RowLookup {
    std::optional<StoredRow> row;
    QString error;
};

// Where a copy takes its design and settings rows from, by the design's name.
class DesignSource {
public:
    virtual ~DesignSource() = default;
    virtual RowLayout layout() const = 0;
    // The name of every design row in the order read, duplicates included;
    // a non-empty *error when the read failed.
    virtual QStringList designNames(QString* error = nullptr) = 0;
    // The first design row stored under the name.
    virtual RowLookup design(const QString& name) = 0;
    // The settings row that belongs to the design of that name; no row when
    // the design has no settings.
    virtual RowLookup settings(const QString& name) = 0;
};

// The template catalogue of a database (tblPBankDet, tblPBankSettings).
// A template's settings are the row owned by the first template of the name.
class CatalogueSource : public DesignSource {
public:
    explicit CatalogueSource(db::Connection& con) : con_(con) {}
    RowLayout layout() const override { return catalogueRows; }
    QStringList designNames(QString* error = nullptr) override;
    RowLookup design(const QString& name) override;
    RowLookup settings(const QString& name) override;

private:
    db::Connection& con_;
};

enum class CopyOutcome {
    Updated,          // the target's design existed and was rewritten
    Added,            // the target had no design; one was added
    NoSourceDesign,   // the source holds no design of that name; nothing written
    Failed,           // nothing written; see error
};

struct CopyResult {
    CopyOutcome outcome = CopyOutcome::Failed;
    // False when the source had no settings for the design: the target's
    // settings were left as they were.
    bool settingsCopied = false;
    QString error;
    bool succeeded() const { return outcome == CopyOutcome::Updated || outcome == CopyOutcome::Added; }
};

// An account as a target. `accBank` names the design of a short source row.
struct AccountTarget {
    qint64 accAutokey = 0;
    QString accBank;
};

// A catalogue template as a target, found by its name (stored in capitals);
// a short source row's design is named as typed.
struct TemplateTarget {
    QString name;
    qint64 seriesKey = 0;
};

// The design and settings named `sourceName` onto the account. An account
// key of 0 or less is refused without writing.
CopyResult copyToAccount(db::Connection& con, DesignSource& source, const QString& sourceName,
                         const AccountTarget& target);

// The design and settings named `sourceName` into the catalogue: the first
// template of the target's name is rewritten (its series and name set
// again), or a new template is added.
CopyResult copyToCatalogue(db::Connection& con, DesignSource& source, const QString& sourceName,
                           const TemplateTarget& target);

// What the windows that copy an older design say about a copy:
// "Design Updated Successfully ", "Design Copied Successfully ", the missing
// design message, or the failure with its error.
QString olderCopyMessage(const CopyResult& r);
// The failure of a copy with its error (nothing was written).
QString failureMessage(const CopyResult& r);
// Shows olderCopyMessage in a message box (critical for a failure).
void reportOlderCopy(const CopyResult& r, QWidget* parent = nullptr);

} // namespace pv::designs
