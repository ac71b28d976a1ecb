#include "oracleinterface/frmPending.h"

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "oracleinterface/frmVelmorTrack.h"
#include "oracleinterface/interfacecontrols.h"
#include "oracleinterface/trackingrows.h"
#include "platform/db.h"

using pv::twipsRect;

frmPending::frmPending() : pv::Window(QStringLiteral("frmPending"))
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Pending Records"));
    setFixedSize(twipsRect(0, 0, 7395, 4305).size());
    FG = new pv::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setGeometry(twipsRect(120, 120, 7215, 3375));
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->hide();
    Command3 = new QPushButton(QStringLiteral("Close"), Picture1);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->hide();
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
    pv::finance::layOutGrid(*FG, 350, {{"SN", 600}, {"Registration", 1500}, {"Total Cheques", 2800}, {"", -1}, {"", 3200}});
    FG->setFixedCols(1);
}

void frmPending::addFG()
{
    setfg();
    const auto registrations = pv::finance::unpostedRegistrations(pv::db::mainCon());
    FG->setRedraw(false);
    FG->setRows(int(registrations.size()) + 1);
    for (int k = 1; k <= registrations.size(); ++k) {
        FG->setTextMatrix(k, 0, QString::number(k));
        FG->setTextMatrix(k, 1, registrations[k - 1].first);
        FG->setTextMatrix(k, 2, QString::number(registrations[k - 1].second));
    }
    FG->setRedraw(true);
}

void frmPending::FG_DblClick()
{
    const int r = FG->rowSel();
    if (r < 1 || r >= FG->rows())
        return;
    frmVelmorTrack& track = pv::form<frmVelmorTrack>();
    track.Text1->setText(FG->textMatrix(r, 1));
    // Choosing the view lists; choosing the one already shown lists again.
    if (track.cmbStatus->currentText() == QLatin1String("Confirmed"))
        track.cmbStatus_Click();
    else
        track.cmbStatus->setCurrentText(QStringLiteral("Confirmed"));
    close();
}

void frmPending::showEvent(QShowEvent* e)
{
    pv::Window::showEvent(e);
    pv::finance::centreOnScreen(this);
}
