/*
 * Factories and helpers that give the finance windows' controls a shared look and behaviour. They
 * create named labels, bold Arial buttons and line edits; reset a grid to one heading row with
 * given widths; paint the pending counter red or green; gate actions on the user's type; and copy
 * the cheque window's payees into a combo.
 */
#include "oracleinterface/interfacecontrols.h"


#include "chequewindow/frmMain.h"
#include "core/controlhelpers.h"
#include "core/session.h"
#include "platform/dialogs.h"

namespace pv::finance {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int index)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    // A negative index leaves the label without a control index.
    if (index >= 0)
        setControlIndex(l, index);
    return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, double points)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(true);
    b->setFont(f);
    return b;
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
        // A negative width keeps the column's default width.
        if (col.width >= 0)
            g.setColWidth(c, col.width);
        g.setTextMatrix(0, c++, QString::fromLatin1(col.heading));
    }
    g.setRedraw(true);
}

void paintCounter(QLabel* label, bool waiting)
{
    setBackgroundColor(label, waiting ? QColor(255, 0, 0) : QColor(0, 255, 0));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
}

bool userIsOfType(const QString& type)
{
    // On a mismatch the message is shown here, so callers only return.
    if (session().curUserType == type)
        return true;
    dlg::msgBox(QStringLiteral("Access denied  "));
    return false;
}

void copyChequeWindowPayees(QComboBox* box)
{
    // If the cheque window is not loaded, the box is left untouched.
    if (!Forms::isLoaded<frmMain>())
        return;
    const QComboBox* payees = form<frmMain>().Combo1;
    for (int i = 0; i < payees->count(); ++i)
        box->addItem(payees->itemText(i));
    // Clears the edit text after the payees are added.
    box->setEditText(QString());
}

} // namespace pv::finance
