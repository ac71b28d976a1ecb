#pragma once
// "Import Party Names": reads the names of the first used column of a
// worksheet into a list the user can trim with Del, and imports the list as
// payees of the current company or of all companies, in one go.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QAbstractListModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "platform/window.h"

namespace pv::masterdata {

// The lines of the import list: each a name and the sheet row it came from.
// Held as two lists rather than an item a line: a column filled to the
// sheet's end is a million lines, read and shown in a moment.
class ImportLines : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(names_.size()); }
    // The name as the line's text; its sheet row as Qt::UserRole.
    QVariant data(const QModelIndex& index, int role) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // Adds the lines at the end, in one insertion.
    void append(const QStringList& names, const QList<int>& sheetRows);
    const QStringList& names() const { return names_; }
    const QList<int>& sheetRows() const { return rows_; }

private:
    QStringList names_;
    QList<int> rows_;
};

} // namespace pv::masterdata

class frmImportComp : public pv::Window {
    Q_OBJECT
public:
    frmImportComp();

    void Form_Load() override;
    void Form_Activate() override;

    void Command8_Click();   // "Open": choose the workbook, list its sheets
    void Command7_Click();   // "Open Excel": read the chosen sheet into the list
    void Command2_Click();   // "&Import"
    void Command1_Click();   // "&Close"

    QGroupBox* Frame2;
    QLabel* Label1_6;
    QLineEdit* Text1;
    QPushButton* Command8;
    QLabel* Label2;
    QComboBox* Combo1;
    QPushButton* Command7;
    QCheckBox* Check1;
    QListView* Lstcomp;
    pv::masterdata::ImportLines* lines;   // what Lstcomp shows
    QFrame* Picture1;
    QLabel* Label3;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
