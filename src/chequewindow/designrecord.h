#pragma once
// The cheque design of one account: one row of tblBankDetails, 42 columns in
// stored order. Places and sizes are twips from the top left corner of the
// cheque, font sizes points. The load addresses columns 1 to 28 by position
// and the rest by name; the stored order is part of the format.
#include <QMap>
#include <QString>
#include <optional>

#include "chequewindow/twipsgeometry.h"
#include "platform/db.h"

namespace pv::cheque {

// A field's rectangle in the order the columns store it.
struct StoredRect {
    std::optional<double> width, height, left, top;
};

// A design as read. A value that is null or not a number is missing, and the
// window keeps what it showed for it.
struct DesignRecord {
    std::optional<qint64> accAutokey;
    std::optional<double> chqWidth, chqHeight;
    StoredRect ref, date, pay, words, amt, words2;
    std::optional<double> fontDate, fontPay, fontFigurs, fontAmount, fontRef;
    std::optional<qint64> cno;
    std::optional<double> apl, apt;
    std::optional<double> lgl, lgt, lgw, lgh;
};

// The layout a design store writes, read back from the window.
struct DesignLayout {
    double chqWidth = 0, chqHeight = 0;
    TwipsRect ref, date, pay, words, amt, words2;
    QString cno;            // the cheque number box's text
    double apl = 0, apt = 0;
    TwipsRect logo;
    // Font sizes for a first store, by column name (any letter case); a
    // size left out is 12. A design that exists keeps its own sizes.
    QMap<QString, int> fontSizes;
};

// The account's design row; nothing when it has none or the read failed
// (the error, if any, in *error).
std::optional<DesignRecord> readDesign(db::Connection& con, qint64 accAutokey, QString* error = nullptr);

// Whether the account has a design row; nothing when the read failed.
std::optional<bool> hasDesign(db::Connection& con, qint64 accAutokey, QString* error = nullptr);

// A first design: the layout with its font sizes (12 points where none was
// chosen) and empty `picture` and `bname`.
bool insertDesign(db::Connection& con, qint64 accAutokey, const DesignLayout& layout, QString* error = nullptr);

// Rewrites the places, sizes, cheque number, stamp place and logo rectangle
// of the account's row. The font sizes, `bname` and `picture` (which the
// print settings dialog owns) keep their stored values.
bool updateDesign(db::Connection& con, qint64 accAutokey, const DesignLayout& layout, QString* error = nullptr);

enum class DesignStored { Added, Updated, Failed };
// Stores the window's layout as the account's design, in one transaction
// under the account's lock: rewrites its design row (updateDesign), or adds
// its first one (insertDesign) together with its settings row when it has
// none. Two desktops storing a first design at once leave one of each.
DesignStored storeDesign(db::Connection& con, qint64 accAutokey, const DesignLayout& layout, QString* error = nullptr);

// Stores one font size. `column` names one of the five font-size columns in
// any letter case; anything else is refused, as is a size that is not a
// number and an account without a design row.
bool storeFontSize(db::Connection& con, qint64 accAutokey, const QString& column, const QString& size,
                   QString* error = nullptr);

} // namespace pv::cheque
