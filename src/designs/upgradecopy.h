#pragma once
// Taking data over from a database file of the older version: its tables
// (det: cheques, details: cheque designs, Settings: print settings, company:
// payees), read by stored column position with the bank name as the only link
// between them, and the copies of its cheques and payees into the register.
// Each copy is one transaction and answers what it did.
#include <QString>
#include <QStringList>
#include <optional>

#include "designs/designcopy.h"
#include "platform/db.h"
#include "platform/jetfile.h"

namespace pv::designs::upgrade {

// Settings of the upgrade window (application "Quelvar", section "Upgrade").
// The password the window offers: a site's setting "password", kept sealed (a
// plain value is sealed in its place when read); unset, the older version's
// database password. A sealed one that does not open is empty, and
// `unreadable` receives the words that say so, naming the setting.
QString configuredPassword(QString* unreadable = nullptr);
// The code page of an older file's Jet 3 text ("codePage", an iconv name such
// as "windows-1256"); empty: the code page the file names.
QByteArray jet3CodePage();

// An older file as the source of a design copy: the first details row of
// the bank's name and the first Settings row of that name (none: the
// settings are not copied). The names compare without regard to case.
class OlderSource : public DesignSource {
public:
    explicit OlderSource(jet::File& file) : file_(file) {}
    RowLayout layout() const override { return olderRows; }
    QStringList designNames(QString* error = nullptr) override;
    RowLookup design(const QString& name) override;
    RowLookup settings(const QString& name) override;

private:
    jet::File& file_;
};

// Positions in the older det table.
namespace det {
constexpr int key = 0, payee = 1, entryDate = 2, chequeDate = 3, amount = 4, bank = 5, ref = 6, number = 8;
}

// The name of every details row in file order, duplicates kept; nothing when
// the file has no details table.
std::optional<QStringList> oldBankNames(jet::File& file);
// The det rows of one old bank; nothing when the file has no det table.
std::optional<QVector<jet::Row>> oldCheques(jet::File& file, const QString& bank);

// An old cheque number as a whole number; 0 for an empty one.
qint64 oldChequeNumber(const QVariant& v);

struct CopyResult {
    int copied = 0;
    int skipped = 0;     // already there
    int failed = 0;      // rows that cannot be taken over (say why in the text)
    int outOfRange = 0;  // cheques whose number is outside the register's range
    QString error;       // the copy stopped and wrote nothing
    bool ok() const { return error.isEmpty(); }
};

// The account and session the copied cheques belong to.
struct ChequeTarget {
    qint64 accAutokey = 0;
    QString accBank;
    qint64 compAutokey = 0;
    qint64 userAutokey = 0;
};

// Adds the old cheques to the register as issued, printed cheques of the
// account: dates and amounts as the file stores them, an empty number as 0.
// An old cheque the account holds already (the same payee, dates, amounts,
// reference, status and number) is skipped, each old row matched with at most
// one register row, so alike old cheques are all copied once and a second
// copy adds nothing; one without an amount, or with a number outside the
// range of cheque numbers, is not copied. Runs under the account's lock.
CopyResult copyCheques(db::Connection& con, const QVector<jet::Row>& oldRows, const ChequeTarget& target);
// The message that ends "Copy Data".
QString chequesCopiedText(const CopyResult& r);

// Adds the old payee list (company, first column) to the company's payees,
// offered in the payee lists. A name the company already has, or that all
// companies share, is skipped; an empty name is not copied.
CopyResult copyPayees(db::Connection& con, jet::File& file, qint64 compAutokey);
QString payeesCopiedText(const CopyResult& r);

} // namespace pv::designs::upgrade
