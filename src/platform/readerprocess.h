#pragma once
// Files from outside (workbooks, older database files) are read by a small
// program of our own, plumavex-reader, in a process of its own with limits on
// memory and time: a fault in a third-party reader, or a file made to exhaust
// the machine, ends only that process and the caller gets a message.
//
// The reader writes its answer to stdout as a QDataStream: a magic number, a
// status (0: the answer follows; otherwise a reason text follows), then what
// the mode answers. Values travel as a tag and their exact content
// (writeValue/readValue), so money stays a Currency and numbers keep every
// bit of the double they were read into.
#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace pv::reader {

constexpr quint32 magic = 0x50565231;   // "PVR1"
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

// Bounds applied before anything is allocated for it: cells of one sheet's
// used range (row by column), cells held across a whole workbook and the
// bytes of a workbook's answer (which bound what the program makes of it:
// about 40 bytes a cell and its texts), rows of one older table.
constexpr qint64 maxRangeCells = 4'000'000;
constexpr qint64 maxWorkbookCells = 3'000'000;
constexpr qint64 maxWorkbookAnswerBytes = qint64(64) << 20;
constexpr qint64 maxTableRows = 2'000'000;

// The reader's time is counted as processor time: on a loaded machine it
// waits for a processor, which says nothing about the file. The clock has a
// wider bound, for a reader that waits rather than works.
struct Limits {
    qint64 memoryBytes = qint64(2) << 30;   // address space of the reader process
    int seconds = 60;                       // processor time of the reader
    int wallSeconds = 300;                  // on the clock
    qint64 outputBytes = qint64(1) << 30;   // what the parent accepts on the pipe
};
Limits limits();
// For tests of the limits; answers the previous ones.
Limits setLimits(const Limits& l);

// Where the reader program is: beside the running program unless set (tests
// run from another folder and name the build's).
QString program();
void setProgram(const QString& path);

// A refusal's reason is kept to this many characters ("…" marks a cut).
constexpr int maxReasonChars = 1000;

// The reader's answer, or the reason there is none ("it is damaged", "it
// is too large to read" …: the caller names the file).
struct Answer {
    std::optional<QByteArray> body;   // the stream after magic and status
    QString reason;
    QByteArray errors;                // the reader's diagnostics (its first 64 KB)
};
// `answerBytes`, when given, takes less of the answer than Limits allows.
Answer run(const QStringList& arguments, qint64 answerBytes = -1);

// The child's side: writes the answer or the reason.
void writeAnswer(QDataStream& out, const QByteArray& body);
void writeRefusal(QDataStream& out, const QString& reason);

// One value as a tag and its content; readValue leaves the stream's status
// at ReadCorruptData for a tag it does not know.
void writeValue(QDataStream& out, const QVariant& v);
QVariant readValue(QDataStream& in);

} // namespace pv::reader
