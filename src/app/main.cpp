#include <QApplication>
#include <QDir>
#include <QIcon>

#include "batches/batchwindow.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/mainwindows.h"
#include "core/config.h"
#include "data/spareconnection.h"
#include "designs/frmSettings.h"
#include "masterdata/frmAccList.h"
#include "oracleinterface/financecall.h"
#include "oracleinterface/frmVelmor.h"
#include "platform/db.h"
#include "platform/filesizesignal.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "register/frmRep.h"
#include "shell/frmSQL.h"
#include "shell/startup.h"
#include "vouchers/voucherwindows.h"

#include <unistd.h>

int main(int argc, char** argv)
{
    // The launcher's web panel runs a browser engine whose sandbox cannot
    // start for the superuser; it aborts the whole program instead. Started
    // as root (containers, kiosks), the panel runs without it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A file-size limit makes a write fail, said as a full disk is, rather
    // than end the program halfway through a run.
    pv::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plumavex"));
    QApplication::setWindowIcon(QIcon(QDir(pv::programFolder()).filePath(QStringLiteral("Pictures/icon.png"))));
    // The program ends through its exit handlers, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    pv::fonts::installSubstitutions();
    pv::vouchers::installVoucherWindows();

    // No cheque printer chosen yet: the print settings open in front of the
    // cheque window.
    pv::cheque::openAtHandOver([](frmMain& w) { pv::designs::openSettingsAtFirstStart(&w); });
    pv::cheque::installChequeWindow();
    pv::masterdata::installAccountWindows();
    pv::designs::installDesignWindows();
    pv::finance::installInterfaceWindows();
    pv::batches::installBatchWindows();
    pv::reg::installRegisterWindow();
    pv::shell::installConnectionSettingsWindow();
    pv::startup::Main();
    const int result = QApplication::exec();

    pv::Forms::unloadAll();
    pv::spare::endPreparation(result);
    pv::db::imgCon().close();
    pv::db::mainCon().close();
    pv::finance::endFinanceCalls(result);
    return result;
}
