/*
 * Lists the locally stored rejected instalments in the shared registration list. A double click
 * passes the chosen registration to the import window, then closes this window. Form_Load applies
 * language and theme, then fills the list from the main connection. FG_DblClick sets the import
 * window's registration before it selects or re-runs the Rejected source, so the listing that
 * follows reads that registration.
 */
#include "oracleinterface/frmRejected.h"

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "oracleinterface/frmVelmor.h"
#include "oracleinterface/interfacerows.h"
#include "platform/db.h"

using pv::twipsRect;

frmRejected::frmRejected()
    : RegistrationList(QStringLiteral("frmRejected"), QStringLiteral("Rejected Entries"), 120, 240, "Cheque No", false)
{
    setWindowFlags(Qt::Window);
    resize(twipsRect(0, 0, 7425, 4395).size());
    connect(FG, &pv::Grid::gridDoubleClicked, this, &frmRejected::FG_DblClick);
}

void frmRejected::Form_Load()
{
    const pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, s.curTheme);
    addFG();
}

void frmRejected::setfg()
{
    layOutList();
}

void frmRejected::addFG()
{
    fillList(pv::finance::rejectedEntries(pv::db::mainCon()));
}

void frmRejected::FG_DblClick()
{
    // An empty selection does nothing and leaves this window open.
    const QString registration = selectedRegistration();
    if (registration.isEmpty())
        return;
    frmVelmor& import = pv::form<frmVelmor>();
    import.Text1->setText(registration);
    // Choosing the source lists; choosing the one already shown lists again.
    if (import.cmbSource->currentText() == QLatin1String("Rejected"))
        import.Command1_Click();
    else
        import.cmbSource->setCurrentText(QStringLiteral("Rejected"));
    close();
}
