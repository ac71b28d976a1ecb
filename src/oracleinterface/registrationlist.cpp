/*
 * Base for small registration-list windows: the constructor places the grid and a hidden close
 * strip, fillList lays out the headings through layOutList and then writes numbered rows, and
 * selectedRegistration reads the second column of the selected row back.
 */
#include "oracleinterface/registrationlist.h"

#include "oracleinterface/interfacecontrols.h"

namespace pv::finance {

RegistrationList::RegistrationList(const QString& name, const QString& caption, int gridLeft, int gridTop,
                                   const char* figure, bool fixedSerialColumn)
    : Window(name), figure_(figure), fixedSerialColumn_(fixedSerialColumn)
{
    setWindowTitle(caption);
    FG = new Grid(this);
    FG->setObjectName(QStringLiteral("FG"));
    FG->setGeometry(twipsRect(gridLeft, gridTop, 7215, 3375));
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->hide();
    Command3 = new QPushButton(QStringLiteral("Close"), Picture1);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->hide();
}

void RegistrationList::layOutList()
{
    // Five columns, the third headed by figure_; the last two carry no heading.
    layOutGrid(*FG, 350, {{"SN", 600}, {"Registration", 1500}, {figure_, 2800}, {"", -1}, {"", 3200}});
    if (fixedSerialColumn_)
        FG->setFixedCols(1);
}

void RegistrationList::fillList(const QVector<std::pair<QString, QString>>& rows)
{
    layOutList();
    FG->setRedraw(false);
    // Row 0 holds the headings, so list entry n-1 lands in row n with serial number n.
    FG->setRows(int(rows.size()) + 1);
    for (int n = 1; n <= rows.size(); ++n) {
        FG->setTextMatrix(n, 0, QString::number(n));
        FG->setTextMatrix(n, 1, rows[n - 1].first);
        FG->setTextMatrix(n, 2, rows[n - 1].second);
    }
    FG->setRedraw(true);
}

QString RegistrationList::selectedRegistration() const
{
    const int r = FG->rowSel();
    // The heading row, or a selection past the last row, gives an empty text.
    return r < 1 || r >= FG->rows() ? QString() : FG->textMatrix(r, 1);
}

} // namespace pv::finance
