#pragma once
// A PDF file of one print job, grown one piece at a time.
//
// The file is made new, beside the name the PDF printer's setting gives and
// under a name of its own (the setting's base name, the time and a number),
// and exclusively: a file that is there already, whoever wrote it, is never
// opened, so two jobs of any program, desktop or computer sharing the folder
// never write into one file.
//
// Each piece is appended as an incremental update: its pages and what they
// draw with, a balanced page tree whose nodes hold a bounded number of kids
// (so an update rewrites only the nodes along the tree's last edge, never
// the whole list of pages), and a cross-reference section and trailer of its
// own that point back at the one before. An object of the piece that the
// file holds already byte for byte (a font subset, a picture, a resource
// dictionary) is not written again: the piece's pages use the file's. So the
// file is a whole, readable PDF after every piece, nothing written before is
// written again, and a piece that cannot be written is cut off again,
// leaving the file as it was.
//
// A piece is a whole PDF as the toolkit's PDF writer makes it: a classic
// cross-reference table, one flat page tree.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace pv::print {

// Makes a new, empty file for a job beside `base` (for "/dir/Name.pdf":
// "/dir/Name-20261215-101502-1.pdf", the number counting up past names that
// are taken) and answers its name; empty, with the system's reason, when no
// file can be made there.
QString newPdfFile(const QString& base, QString* error = nullptr);
// The stem of the jobs' files' names ("Name" for "/dir/Name.pdf"; a setting
// that names only a folder: "Plumavex").
QString pdfJobStem(const QString& base);

class GrowingPdf {
public:
    // The file is made beside `base` when the job begins.
    explicit GrowingPdf(QString base);
    ~GrowingPdf();
    GrowingPdf(const GrowingPdf&) = delete;
    GrowingPdf& operator=(const GrowingPdf&) = delete;

    // Makes the job's file. Where the file system can, the file has no name
    // until its first piece is in it whole: a job ended before then, even
    // killed, leaves no empty file behind. Elsewhere the named, empty file
    // is made at once. False, with the system's reason, when no file can be
    // made in the folder.
    bool begin(QString* error = nullptr);
    // Adds the pages of the piece to the file, leaving out its first `skip`
    // pages (drawn only so that the piece's fonts hold their glyphs in a set
    // order, which lets later pieces share them). False, with the reason,
    // when the piece is not such a PDF or the file could not be written; the
    // file then holds what it held before.
    bool append(const QByteArray& piece, QString* error = nullptr, int skip = 0);
    // Removes the job's file while no page has reached it (a job that put
    // nothing out leaves no empty file); the next piece begins a new one.
    void dropIfEmpty();

    // The job's file (until its first piece, the name it is to take); empty
    // before it is made.
    const QString& fileName() const { return file_; }
    // The pages in the file.
    int pages() const { return count_; }
    // The file at its name is still the one this job wrote, as it left it:
    // not replaced, cut, grown or rewritten at its end by another program.
    bool asWritten() const;

    // A node of the page tree.
    struct Node {
        qint64 number = 0;
        qint64 parent = 0;   // 0: the root
        std::vector<qint64> kids;
        int count = 0;
        bool changed = false;   // to be written with the next piece
    };

private:
    bool write(const QByteArray& bytes, QString* error);
    bool writeUnnamed(const QByteArray& bytes, QString* error);
    // Notes the file as a piece left it (its identity and its last bytes).
    void remember(const QByteArray& piece);

    QString base_;
    QString file_;
    int unnamed_ = -1;            // the file while it has no name
    QString stamp_;               // the time in its name
    int number_ = 1;              // and the number
    qint64 size_ = 0;             // the file's length after the last piece
    qint64 xref_ = -1;            // where its last cross-reference section begins
    qint64 next_ = 1;             // the next free object number
    qint64 root_ = -1;            // the catalogue
    QByteArray catalogue_;        // its body, without its page tree
    qint64 info_ = -1;
    std::vector<Node> edge_;      // the tree's last edge, from its root down
    QHash<QByteArray, qint64> written_;   // objects in the file, by their digest
    int count_ = 0;
    quint64 device_ = 0;          // the file's identity after the last piece
    quint64 inode_ = 0;           // (0: not known yet)
    QByteArray tail_;             // and the bytes it ended with
};

} // namespace pv::print
