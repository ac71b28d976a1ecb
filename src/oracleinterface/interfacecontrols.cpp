#include "oracleinterface/interfacecontrols.h"

#include "chequewindow/frmMain.h"

namespace pv::finance {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int index)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (index >= 0)
        setControlIndex(l, index);
    return l;
}

QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text, bool centred)
{
    auto* t = new QLineEdit(text, parent);
    t->setObjectName(QString::fromLatin1(name));
    if (centred)
        t->setAlignment(Qt::AlignCenter);
    return t;
}

void layOutGrid(Grid& g, int headingHeight, std::initializer_list<GridColumn> columns)
{
    g.setRedraw(false);
    g.setRows(1);
    g.setCols(int(columns.size()));
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setRowHeight(0, headingHeight);
    g.setBackColorBkg(Qt::white);
    int c = 0;
    for (const GridColumn& col : columns) {
        if (col.width >= 0)
            g.setColWidth(c, col.width);
        g.setTextMatrix(0, c++, QString::fromLatin1(col.heading));
    }
    g.setRedraw(true);
}

void copyChequeWindowPayees(QComboBox* box)
{
    if (!Forms::isLoaded<frmMain>())
        return;
    const QComboBox* payees = form<frmMain>().Combo1;
    for (int i = 0; i < payees->count(); ++i)
        box->addItem(payees->itemText(i));
    box->setEditText(QString());
}

} // namespace pv::finance
