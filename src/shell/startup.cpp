#include "shell/startup.h"

#include <QApplication>
#include <QWidget>
#include <vector>

#include "core/config.h"
#include "core/session.h"
#include "data/backup.h"
#include "data/connection.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/settings.h"
#include "shell/frmlogin.h"
#include "shell/frmMdi.h"
#include "shell/frmsplash.h"

namespace pv::startup {

namespace {

void endAtOnce()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    db::imgCon().close();
    db::mainCon().close();
    QCoreApplication::exit(0);
}

std::function<void()>& endHandler()
{
    static std::function<void()> handler = endAtOnce;
    return handler;
}

std::function<void(QWidget*)>& chequeWindowOpener()
{
    static std::function<void(QWidget*)> opener;
    return opener;
}

std::vector<std::function<void()>>& preparations()
{
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

void Main()
{
    // Without a complete path.txt there is no database to open: a guessed
    // one would be created empty.
    if (!readPathFile()) {
        endProgram();
        return;
    }
    // A restore stopped half-way is put right before any database is opened:
    // opening one would create an empty database where a file is missing.
    const backup::Recovery recovery = backup::recoverInterruptedRestore();
    if (!recovery.message.isEmpty())
        dlg::msgBox(recovery.message, dlg::Buttons::Ok, QStringLiteral("Restore"),
                    recovery.kind == backup::Recovery::Kind::Failed ? dlg::Icon::Critical : dlg::Icon::Information);
    if (recovery.kind == backup::Recovery::Kind::Failed) {
        endProgram();
        return;
    }
    // This opening, and the login window's two as it is made, say a
    // failure once: a file another program keeps locked is one message,
    // not three.
    const SayOnce once;
    openMainConnection();
    session().curTheme = settings::getSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"),
                                              QStringLiteral("theme"), QStringLiteral("Blue"));
    form<frmLogin>().showModeless();
}

void handOver()
{
    Forms::unload<frmSplash>();
    // The launcher bar and the cheque window take over here. Without the
    // cheque window the program has no main window, so the road ends with
    // the program.
    const std::function<void(QWidget*)> opener = chequeWindowOpener();
    if (!opener) {
        endProgram();
        return;
    }
    frmMdi& launcher = form<frmMdi>();
    launcher.Show();
    opener(&launcher);
    for (const std::function<void()>& prepare : preparations())
        prepare();
}

void addPreparation(std::function<void()> prepare)
{
    preparations().push_back(std::move(prepare));
}

void setChequeWindowOpener(std::function<void(QWidget* owner)> opener)
{
    chequeWindowOpener() = std::move(opener);
}

void endProgram()
{
    endHandler()();
}

void setEndProgramHandler(std::function<void()> handler)
{
    endHandler() = handler ? std::move(handler) : std::function<void()>(endAtOnce);
}

} // namespace pv::startup
