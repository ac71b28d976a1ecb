#include "chequewindow/bankmenu.h"

namespace pv::cheque {

// Lists the labels the bank menu shows with one join query, and gives back the failure reason only
// when the caller asks for it.
std::optional<QStringList> bankMenuAccounts(db::Connection& con, qint64 compAutokey, QString* error)
{
    db::RecordSet rs(con);
    if (!rs.open(QStringLiteral("SELECT a.AccBank FROM tblBankDetails d INNER JOIN tblAccount a "
                                "ON d.AccAutokey = a.AccAutokey "
                                "WHERE a.compAutokey = ? AND a.active = '1' ORDER BY a.AccBank"),
                 {compAutokey})) {
        if (error)
            *error = con.lastErrorInWords();
        return std::nullopt;
    }
    QStringList labels;
    // One label is added per joined row, so an account with several detail rows is listed once for
    // each.
    for (; !rs.eof(); rs.moveNext())
        labels << rs.text(0);
    return labels;
}

} // namespace pv::cheque
