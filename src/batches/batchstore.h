#pragma once
// What the batch windows read and write in the database: the named batches
// and the rows of a batch stored in the register without printing. Their
// payee boxes take the process's payee list (data/payeelist.h).
#include <QStringList>
#include <QVector>
#include <optional>

#include "platform/db.h"

namespace pv::batches {

// The first cheque number a new batch of the account proposes: the first
// number after the account's newest issued cheque that no row uses; 1 for
// no account.
qint64 proposedFirstNumber(db::Connection& con, qint64 accAutokey);

// Named batches (tblbatchmain): one row per member, so a batch exists while
// it has a member. Names are stored in capitals and compared as the
// database compares text, without case. A company sees only its own.
// A read of the names that failed is no company without batches: it
// answers nothing with the connection's words in *error, which alone is
// set then.
QStringList batchNames(db::Connection& con, qint64 company, QString* error);
// What a window says when the batch names could not be read.
QString namesNotReadText(const QString& why);
// The payees of the batch, a payee standing as often as it was added. A
// read that failed is no empty batch: it answers nothing with the
// connection's words in *error, which alone is set then.
QStringList batchMembers(db::Connection& con, qint64 company, const QString& name, QString* error);
// What a window says when the members of the batch `name` could not be read.
QString membersNotReadText(const QString& name, const QString& why);
bool addBatchMember(db::Connection& con, qint64 company, const QString& name, const QString& payee);
// Removes every row of that payee in the batch.
bool removeBatchMember(db::Connection& con, qint64 company, const QString& name, const QString& payee);

// The first data row (1-based, as the grid counts) whose cells cannot be
// printed or stored, with the reason; nothing when every row can. With
// `payeeRequired` a row without a payee fails too.
struct RowFault {
    int row = 0;
    QString reason;
};
std::optional<RowFault> firstRowFault(const QVector<QStringList>& rows, bool payeeRequired = false);

struct BatchStoreResult {
    bool stored = false;
    int row = 0;          // the row that stopped it (1-based), 0 for none
    QString message;      // why nothing was stored
};

// Stores every row (cells as the grid holds them) on the account, in one
// transaction under its lock: all rows or none. Issued rows ("Printed")
// carry the amount in amt; received rows ("Received") in amtRec. A row of
// amount 0 is refused, and an issued row whose number the account has used
// already, or that another row of the batch uses, is refused with its row.
BatchStoreResult storeBatch(db::Connection& con, const QVector<QStringList>& rows, qint64 accAutokey,
                            const QString& bank, qint64 company, qint64 user, bool received);

} // namespace pv::batches
