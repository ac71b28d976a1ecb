/*
 * Runs the Backup & Restore dialog. Backup copies the local database files into a chosen folder,
 * and restore brings a chosen backup file back over the files in use. Both go through the backup
 * module, whose Outcome the buttons turn into messages. Each action closes the main and image
 * connections first, and they reopen only when the window unloads. Messages come from hidden
 * labels that the language step can reword, and every failed check shows one before any backup or
 * restore call is made.
 */
#include "shell/frmBackup.h"

#include <QFileInfo>

#include "core/cancelbutton.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/backup.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

using pv::twipsRect;

namespace {

// A hidden label holding a message in the chosen language; the built-in
// text stands when no language file gives one.
QLabel* messageLabel(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    l->hide();
    return l;
}

// Closes both database connections. Form_Unload is where they are opened again.
void closeConnections()
{
    pv::db::mainCon().close();
    pv::db::imgCon().close();
}

// The local database file's full path as the program names it.
QString databasePath()
{
    // Takes the first local file, so it expects that list never to be empty.
    return pv::backup::localFiles().front().path;
}

// The texts that are not empty, as one message of paragraphs.
QString paragraphs(const QStringList& texts)
{
    // Empty texts are dropped so no blank paragraph appears: {"", "B"} gives "B", and {"A", "B"}
    // gives "A\n\nB".
    QStringList said;
    for (const QString& t : texts)
        if (!t.isEmpty())
            said << t;
    return said.join(QStringLiteral("\n\n"));
}

} // namespace

frmBackup::frmBackup() : pv::Window(QStringLiteral("frmBackup"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Backup & Restore"));
    setFixedSize(twipsRect(0, 0, 6480, 2895).size());
    setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25));

    // Both group boxes use the same helpers, so the Backup and Restore rows place their caption,
    // path box and buttons at the same spots inside their frames.
    auto button = [](QWidget* parent, const char* name, const char* caption, QRect r) {
        auto* b = new QPushButton(QLatin1String(caption), parent);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        return b;
    };
    auto pathBox = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        // Path boxes are read-only, so their text changes only through the Browse buttons.
        e->setReadOnly(true);
        e->setGeometry(twipsRect(1200, 270, 2475, 315));
        return e;
    };
    auto caption = [](QWidget* parent, const char* name, const char* text) {
        auto* l = new QLabel(QLatin1String(text), parent);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(twipsRect(120, 300, 1035, 255));
        return l;
    };

    Frame2 = new QGroupBox(QStringLiteral("Backup"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, 60, 6240, 780));
    Label2 = caption(Frame2, "Label2", "Backup To");
    Text2 = pathBox(Frame2, "Text2");
    Command5 = button(Frame2, "Command5", "Browse", twipsRect(3780, 255, 1035, 345));
    Command4 = button(Frame2, "Command4", "Backup", twipsRect(4860, 255, 1305, 345));

    Frame1 = new QGroupBox(QStringLiteral("Restore"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 900, 6240, 780));
    Label1 = caption(Frame1, "Label1", "Restore From");
    Text1 = pathBox(Frame1, "Text1");
    Command2 = button(Frame1, "Command2", "Browse", twipsRect(3780, 255, 1035, 345));
    Command3 = button(Frame1, "Command3", "Restore", twipsRect(4860, 255, 1305, 345));

    lblServer = new QLabel(QStringLiteral("The shared data lives on the database server: the server's own backup "
                                          "covers it. These files hold the pictures and the local data."),
                           this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    lblServer->setWordWrap(true);
    lblServer->setGeometry(twipsRect(120, 1710, 6240, 540));
    // Stays hidden until Form_Load finds the main database on a server.
    lblServer->hide();

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(twipsRect(0, 2280, 6480, 615));
    Command1 = button(Picture1, "Command1", "&Close", twipsRect(5160, 120, 1215, 375));

    lbl1 = messageLabel(this, "lbl1", "This is the database file in use. Choose the Quelvar.mdb of a backup folder.");
    lbl2 = messageLabel(this, "lbl2", "File restored.");
    lbl3 = messageLabel(this, "lbl3", "Do you want to back up the database files now?");
    lbl4 = messageLabel(this, "lbl4", "Choose another folder: this one holds the database files in use.");
    lbl5 = messageLabel(this, "lbl5", "First choose the folder to back up to.");
    lbl6 = messageLabel(this, "lbl6", "Backup completed.");
    lbl7 = messageLabel(this, "lbl7", "The database is open on another desktop or in another program. Close it there, "
                                      "then restore again. Nothing was restored.");
    lbl8 = messageLabel(this, "lbl8", "This backup has no checksums (it was made by an earlier version of the program), "
                                      "so damage to its files cannot be detected. Restore it anyway?");

    connect(Command1, &QPushButton::clicked, this, &frmBackup::Command1_Click);
    // Close also serves as the dialog's cancel button.
    pv::setCancelButton(this, Command1);
    connect(Command2, &QPushButton::clicked, this, &frmBackup::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmBackup::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmBackup::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmBackup::Command5_Click);
}

void frmBackup::Form_Load()
{
    const pv::SessionState& s = pv::session();
    pv::applyTheme(*this, Picture1, s.curTheme);
    pv::applyLanguage(s.uiLanguageIndex, *this);
    lblServer->setVisible(pv::backup::mainOnServer());
}

void frmBackup::Form_Unload(bool&)
{
    // Reopens the connections that the actions closed. The cancel flag is never set, so the window
    // always unloads.
    pv::openMainConnection();
    pv::openImageDb();
}

void frmBackup::Command1_Click()
{
    close();
}

void frmBackup::Command5_Click()
{
    // The folder picker starts at the folder already chosen, and cancelling keeps that folder.
    const QString folder = pv::dlg::provider().folder(this, QStringLiteral("Click on a directory to Backup "), Text2->text());
    if (!folder.isEmpty())
        Text2->setText(folder);
}

void frmBackup::Command2_Click()
{
    // Opens in the folder of the file already named and lists only .mdb files.
    const QString file = pv::dlg::provider().openFile(this, QString(), QFileInfo(Text1->text()).absolutePath(),
                                                      QStringLiteral("Database files (*.mdb)"));
    if (!file.isEmpty())
        Text1->setText(file);
}

void frmBackup::Command4_Click()
{
    // The connections close before the question, so they stay closed even when the answer is no,
    // until the window unloads.
    closeConnections();
    if (!pv::dlg::ask(lbl3->text()))
        return;
    const QString target = Text2->text();
    // The folder that holds a file in use would receive that file onto itself.
    bool ontoItself = target == databasePath();
    for (const pv::backup::DbFile& f : pv::backup::localFiles())
        ontoItself = ontoItself || pv::backup::sameFile(target, QFileInfo(f.path).absolutePath());
    // An empty target skips this refusal, so an empty box always gets the "choose a folder first"
    // message instead.
    if (!target.isEmpty() && ontoItself) {
        pv::dlg::msgBox(lbl4->text());
        return;
    }
    if (target.isEmpty()) {
        pv::dlg::msgBox(lbl5->text());
        return;
    }
    // With ok set and only registerNote filled, the message is the completion text followed by
    // that note as a second paragraph. When note is filled, note takes the completion text's
    // place.
    const pv::backup::Outcome out = pv::backup::backupTo(target);
    // A backup without the lost pictures file says what it did instead; a
    // register nobody can change the users of is backed up, and said.
    if (out.ok && out.note.isEmpty() && out.registerNote.isEmpty())
        pv::dlg::msgBox(lbl6->text());
    else if (out.ok)
        pv::dlg::msgBox(paragraphs({out.note.isEmpty() ? lbl6->text() : out.note, out.registerNote}),
                        pv::dlg::Buttons::Ok, QStringLiteral(" "), pv::dlg::Icon::Exclamation);
    else
        pv::dlg::msgBox(out.error, pv::dlg::Buttons::Ok, QStringLiteral(" "), pv::dlg::Icon::Exclamation);
}

void frmBackup::Command3_Click()
{
    const QString source = Text1->text();
    // A backup's pictures file may be chosen alone (on a server
    // installation a backup may hold nothing else): the pictures come back
    // without the register going back to the backup's.
    const bool named = source.contains(QStringLiteral("Quelvar.mdb"), Qt::CaseSensitive)
        || source.contains(QStringLiteral("imData.mdb"), Qt::CaseSensitive);
    // The check is case-sensitive: a path holding one of the two file names in exact case goes on,
    // and any other path gets a bare "Error".
    if (!named) {
        pv::dlg::msgBox(QStringLiteral("Error"));
        return;
    }
    closeConnections();
    // Restoring the database file in use onto itself is refused, whether it is named by the same
    // path or by another path to the same file.
    if (source == databasePath() || pv::backup::sameFile(source, databasePath())) {
        pv::dlg::msgBox(lbl1->text());
        return;
    }
    const std::optional<QString> answer = pv::dlg::inputBox(QStringLiteral("Type 'Yes' to Restore "));
    // The answer is compared in upper case, so "yes" also goes on. Cancelling the box gives no
    // answer, and the restore stops.
    if (!answer || answer->toUpper() != QLatin1String("YES"))
        return;
    // The callback lets restoreFrom put lbl8's question to the user, and the answer goes back to
    // it as true or false.
    const pv::backup::Outcome out = pv::backup::restoreFrom(source, [this] { return pv::dlg::ask(lbl8->text()); });
    // A file held open elsewhere is reported ahead of the general failure, with the module's error
    // appended.
    if (out.inUse) {
        pv::dlg::msgBox(lbl7->text() + QStringLiteral("\n\n") + out.error, pv::dlg::Buttons::Ok, QStringLiteral(" "),
                        pv::dlg::Icon::Exclamation);
        return;
    }
    if (!out.ok) {
        pv::dlg::msgBox(out.error + QStringLiteral("\n\nNothing was restored: the files in use are unchanged."),
                        pv::dlg::Buttons::Ok, QStringLiteral(" "), pv::dlg::Icon::Exclamation);
        return;
    }
    // One confirmation per restored file, so restoring two files shows "File restored." twice.
    for (qsizetype i = 0; i < out.files.size(); ++i)
        pv::dlg::msgBox(lbl2->text(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Information);
    // Any notes follow the confirmations as a single message.
    if (const QString notes = paragraphs({out.note, out.registerNote}); !notes.isEmpty())
        pv::dlg::msgBox(notes, pv::dlg::Buttons::Ok, QStringLiteral(" "), pv::dlg::Icon::Exclamation);
}
