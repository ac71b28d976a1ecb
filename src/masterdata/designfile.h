#pragma once
// The cheque design file (.chq): one account's design carried as a line of
// text, so that it can be moved to another account or installation.
//
// A line holds 42 parts separated by ";": "0", "0" (the row key and the
// account, never carried), then the values of tblBankDetails columns 2 to 41
// in stored order. Nothing is quoted or escaped. Each export appends a line;
// reading takes the file as items ending at a comma or a line end and uses
// the last item, so the design exported last wins.
//
// Numbers are written and read with "." before a fraction whatever the
// user's locale: a decimal comma would be split by the reader. The starting
// cheque number (cno) is carried over the register's whole range of cheque
// numbers (0 to store::lastChequeNumber), digit for digit; the other whole
// numbers are 32-bit ones.
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

#include "data/schema.h"

namespace pv::designfile {

constexpr int partCount = 42;
constexpr int separatorCount = partCount - 1;
// The first design column a file carries (0 is the row key, 1 the account).
constexpr int firstCarried = 2;
constexpr int carriedCount = partCount - firstCarried;

// The carried columns of tblBankDetails, columns 2 to 41 in stored order:
// numbers (Real), whole numbers (Integer) and texts.
const QVector<schema::Column>& columns();

// One value per carried column, in the order of columns(); a null value is
// a column without a value.
using Values = QVector<QVariant>;

// The design line without its line end. Nothing when a value cannot be
// written as its column's type (the reason in *error).
std::optional<QString> formatLine(const Values& values, QString* error = nullptr);

// Checks a design text and converts its parts 2 to 41 to their columns'
// types: an empty part of a number column is null, of a text column an
// empty text. Nothing when the text is not a design (the reason in *error).
std::optional<Values> parseDesign(const QString& text, QString* error = nullptr);

// Appends a design line and its CR LF to a file, creating it when missing.
// A file whose last line lacks its line end gets one first, so the new line
// stands alone. The line is written in the single-byte code page of files
// written elsewhere (windows-1252) when every character fits, else in UTF-8;
// reading takes UTF-8 when the bytes are valid UTF-8, else that code page.
bool appendLine(const QString& path, const QString& line, QString* error = nullptr);
// Reads a file and returns its last item (the design exported last).
std::optional<QString> readDesignText(const QString& path, QString* error = nullptr);

} // namespace pv::designfile
