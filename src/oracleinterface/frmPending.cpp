/*
 * A list window of registrations that still have unposted rows, built on RegistrationList.
 * Form_Load fills it from the main connection. A double click hands the chosen registration to the
 * tracking window's confirmed view and closes the list.
 */
#include "oracleinterface/frmPending.h"

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "oracleinterface/frmVelmorTrack.h"
#include "oracleinterface/interfacecontrols.h"
#include "oracleinterface/trackingrows.h"
#include "platform/db.h"

using pv::twipsRect;

frmPending::frmPending()
    : RegistrationList(QStringLiteral("frmPending"), QStringLiteral("Pending Records"), 120, 120, "Total Cheques", true)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsRect(0, 0, 7395, 4305).size());
    // FG comes from RegistrationList; its double click is the only way to pick a registration.
    connect(FG, &pv::Grid::gridDoubleClicked, this, &frmPending::FG_DblClick);
}

void frmPending::Form_Load()
{
    const pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, s.curTheme);
    addFG();
}

void frmPending::setfg()
{
    layOutList();
}

void frmPending::addFG()
{
    QVector<std::pair<QString, QString>> rows;
    // Each count becomes text for the second column. The query runs on the main connection on the
    // window's thread.
    for (const auto& [registration, count] : pv::finance::unpostedRegistrations(pv::db::mainCon()))
        rows.push_back({registration, QString::number(count)});
    fillList(rows);
}

void frmPending::FG_DblClick()
{
    const QString registration = selectedRegistration();
    // With nothing selected, the double click does nothing and the list stays open.
    if (registration.isEmpty())
        return;
    frmVelmorTrack& track = pv::form<frmVelmorTrack>();
    track.Text1->setText(registration);
    // Choosing the view lists; choosing the one already shown lists again.
    if (track.cmbStatus->currentText() == QLatin1String("Confirmed"))
        track.cmbStatus_Click();
    else
        track.cmbStatus->setCurrentText(QStringLiteral("Confirmed"));
    // Closes only after the tracking window has been given the registration and its view.
    close();
}

void frmPending::showEvent(QShowEvent* e)
{
    pv::Window::showEvent(e);
    pv::centreOnScreen(this);
}
