#pragma once
// A PDF file grown one piece at a time. The first piece becomes the file;
// every later piece is appended as an incremental update: its objects
// (renumbered after the file's), its page tree hung under the file's, a new
// version of the file's page tree root, and a cross-reference section and
// trailer of its own that point back at the one before. So the file is a
// whole, readable PDF after every piece, nothing written before is written
// again, and a piece that cannot be written is cut off again, leaving the
// file as it was.
//
// A piece is a whole PDF as the toolkit's PDF writer makes it: a classic
// cross-reference table, one flat page tree.
#include <QByteArray>
#include <QString>
#include <vector>

namespace pv::print {

class GrowingPdf {
public:
    explicit GrowingPdf(QString file);

    // Adds the pages of the piece to the file. False, with the reason, when
    // the piece is not such a PDF or the file could not be written; the file
    // then holds what it held before (which, before the first piece, is
    // nothing).
    bool append(const QByteArray& piece, QString* error = nullptr);

    const QString& fileName() const { return file_; }
    // The pages in the file.
    int pages() const { return count_; }

private:
    bool write(const QByteArray& bytes, bool first, QString* error);

    QString file_;
    qint64 size_ = 0;        // the file's length after the last piece
    qint64 xref_ = -1;       // where its last cross-reference section begins
    qint64 objects_ = 0;     // the trailer's /Size
    qint64 root_ = -1;       // the catalogue
    qint64 info_ = -1;
    qint64 pageRoot_ = -1;   // the root of the page tree
    QByteArray kids_;        // its kids, as references
    int count_ = 0;
};

} // namespace pv::print
