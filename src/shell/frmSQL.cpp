/*
 * Shows and tests the SQL connection settings. Form_Load selects the stored authentication method
 * and fills the four boxes from the session. Command2_Click opens the main connection, first
 * offering to recreate a database file, and its pictures file, that has gone missing or been
 * emptied. installConnectionSettingsWindow registers an opener for this window, and a
 * namespace-scope constant calls it during static initialization, so linking this file is enough.
 */
#include "shell/frmSQL.h"

#include <QApplication>

#include "core/config.h"
#include "core/session.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/settings.h"
#include "shell/frmlogin.h"

using pv::twipsRect;

frmSQL::frmSQL() : pv::Window(QStringLiteral("frmSQL"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("SQL Connection Settings"));
    setFixedSize(twipsRect(0, 0, 6720, 2655).size());

    const QFont bold = pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25, true);
    const QFont listFont = pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    // Captions and tops are paired by index. The tops put Authentication at 0 and Host, Database,
    // Username and Password at 360 to 1440, level with the combo and the four boxes. All five
    // labels share the object name Label1 and differ only by control index.
    const char* captions[5] = {"Host", "Username", "Password", "Database", "Authentication"};
    const int tops[5] = {360, 1080, 1440, 720, 0};
    for (int i = 0; i < 5; ++i) {
        Label1[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1"));
        pv::setControlIndex(Label1[i], i);
        Label1[i]->setFont(bold);
        Label1[i]->setGeometry(twipsRect(0, tops[i], 1560, 285));
    }

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("Windows Authentication"), QStringLiteral("SQL Authentication")});
    Combo1->setFont(listFont);
    Combo1->setGeometry(twipsRect(1620, 0, 2655, 315));

    // Every box starts 1620 twips from the left, beside its caption, and is 285 twips high with a
    // grey background. Only the host box is wider, at 4995 twips.
    auto box = [&](const char* name, int top, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(bold);
        e->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(191, 191, 191); }"));
        e->setGeometry(twipsRect(1620, top, width, 285));
        return e;
    };
    txthost = box("txthost", 360, 4995);
    txtData = box("txtData", 720, 2655);
    txtUser = box("txtUser", 1080, 2655);
    txtPass = box("txtPass", 1440, 2655);
    txtPass->setEchoMode(QLineEdit::Password);

    Command3 = new QPushButton(QStringLiteral("Backup"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setFont(bold);
    Command3->setGeometry(twipsRect(120, 1800, 1695, 375));

    Command2 = new QPushButton(QStringLiteral("Test Connection"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setFont(bold);
    Command2->setGeometry(twipsRect(3000, 1800, 1695, 375));
    connect(Command2, &QPushButton::clicked, this, &frmSQL::Command2_Click);
}

void frmSQL::Form_Load()
{
    // These two calls run before the session's SQL fields are copied into the boxes.
    pv::getDbPath();
    pv::readPathFile();
    const pv::SessionState& s = pv::session();
    // The stored method is matched exactly and case-sensitively. A value that matches neither item
    // gives index -1, which leaves no item selected.
    Combo1->setCurrentIndex(
        Combo1->findText(pv::settings::getSetting("Queue", "Sql", "aut", QStringLiteral("SQL Authentication")),
                         Qt::MatchExactly | Qt::MatchCaseSensitive));
    txthost->setText(s.sqlHost);
    txtData->setText(s.sqlDatabase);
    txtUser->setText(s.sqlUser);
    txtPass->setText(s.sqlPassword);
}

void frmSQL::Command2_Click()
{
    // A database file that was there and is gone is made again only when
    // the user says so here: no other opening makes it.
    // The pictures file beside it, lost too, is begun with it on the same Yes.
    pv::NewDatabase newDatabase = pv::NewDatabase::AtFirstOpening;
    // pictures is set only when the main file is gone, so a lost pictures file next to a present
    // database is not asked about here.
    std::optional<pv::GoneFile> pictures;
    if (const std::optional<pv::GoneFile> gone = pv::goneMainFile()) {
        pictures = pv::goneImageFile();
        // For example, a 0-byte database with a missing pictures file gives the "is empty (0
        // bytes)" sentence, then "is not there either", then the question that names both files.
        QString question = (gone->emptied ? QStringLiteral("The database file %1 is empty (0 bytes): another program "
                                                           "emptied it.")
                                          : QStringLiteral("The database file %1 is not there: it was moved, renamed "
                                                           "or deleted."))
                               .arg(gone->path);
        if (pictures)
            question += (pictures->emptied ? QStringLiteral(" The pictures file %1 is empty (0 bytes) too.")
                                           : QStringLiteral(" The pictures file %1 is not there either."))
                            .arg(pictures->path);
        question += pictures ? QStringLiteral(" Begin a new, empty database and a new, empty pictures file there?")
                             : QStringLiteral(" Begin a new, empty database there?");
        // Any answer but Yes reports failure and opens nothing; Yes switches to NewDatabase::Make.
        if (pv::dlg::msgBox(question, pv::dlg::Buttons::YesNo, {}, pv::dlg::Icon::Question) != pv::dlg::Answer::Yes) {
            pv::dlg::msgBox(QStringLiteral("Connection Failed"));
            return;
        }
        newDatabase = pv::NewDatabase::Make;
    }
    const bool connected = pv::openMainConnection(pv::Spare::Leave, newDatabase);
    // The pictures connection is closed and reopened with Make whether or not the main connection
    // succeeded.
    if (pictures) {
        pv::db::imgCon().close();
        pv::openImageDb(pv::NewDatabase::Make);
    }
    pv::dlg::msgBox(connected ? QStringLiteral("Connection Success") : QStringLiteral("Connection Failed"));
    // A login window made while the database could not be read lists the
    // companies now and takes the name and password.
    if (connected && pv::Forms::isLoaded<pv::frmLogin>() && pv::form<pv::frmLogin>().isVisible())
        pv::form<pv::frmLogin>().readCompanies();
}

namespace pv::shell {

void installConnectionSettingsWindow()
{
    setConnectionSettingsOpener([] {
        // The opener shows nothing in a process whose application object is not a QApplication,
        // such as a plain QCoreApplication, where widgets cannot be made.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            form<frmSQL>().showModeless();
    });
}

} // namespace pv::shell

namespace {
// The window was shown on a failure wherever the connection code was linked
// before it moved below the shell; so it stays wherever the window is linked.
[[maybe_unused]] const bool settingsWindowInstalled = (pv::shell::installConnectionSettingsWindow(), true);
} // namespace
