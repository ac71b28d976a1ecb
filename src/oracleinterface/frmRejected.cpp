#include "oracleinterface/frmRejected.h"

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "oracleinterface/frmVelmor.h"
#include "oracleinterface/interfacecontrols.h"
#include "oracleinterface/interfacerows.h"
#include "platform/db.h"

using pv::twipsRect;

frmRejected::frmRejected() : pv::Window(QStringLiteral("frmRejected"))
{
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Rejected Entries"));
    resize(twipsRect(0, 0, 7425, 4395).size());
    FG = new pv::Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setGeometry(twipsRect(120, 240, 7215, 3375));
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->hide();
    Command3 = new QPushButton(QStringLiteral("Close"), Picture1);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->hide();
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
    pv::finance::layOutGrid(*FG, 350, {{"SN", 600}, {"Registration", 1500}, {"Cheque No", 2800}, {"", -1}, {"", 3200}});
}

void frmRejected::addFG()
{
    setfg();
    const auto entries = pv::finance::rejectedEntries(pv::db::mainCon());
    FG->setRedraw(false);
    FG->setRows(int(entries.size()) + 1);
    for (int n = 1; n <= entries.size(); ++n) {
        FG->setTextMatrix(n, 0, QString::number(n));
        FG->setTextMatrix(n, 1, entries[n - 1].first);
        FG->setTextMatrix(n, 2, entries[n - 1].second);
    }
    FG->setRedraw(true);
}

void frmRejected::FG_DblClick()
{
    const int r = FG->rowSel();
    if (r < 1 || r >= FG->rows())
        return;
    frmVelmor& import = pv::form<frmVelmor>();
    import.Text1->setText(FG->textMatrix(r, 1));
    // Choosing the source lists; choosing the one already shown lists again.
    if (import.cmbSource->currentText() == QLatin1String("Rejected"))
        import.Command1_Click();
    else
        import.cmbSource->setCurrentText(QStringLiteral("Rejected"));
    close();
}
