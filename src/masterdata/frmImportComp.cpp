/*
 * Builds the party-name import dialog and its list model. "Open" picks a workbook and lists its
 * sheets in Combo1. "Open Excel" reopens the workbook from Text1 and appends the chosen sheet's
 * first used column to the ImportLines model behind Lstcomp. Del drops the selected line. "Import"
 * sends every remaining line to importPayees in one call. Each line carries its sheet row, so a
 * failed import can name the row. The messages are built from the texts of the hidden labels lbl1
 * to lbl3.
 */
#include "masterdata/frmImportComp.h"

#include <QKeyEvent>
#include <QShortcut>

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "masterdata/payeestore.h"
#include "masterdata/placement.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/spreadsheet.h"

namespace {

using pv::place;
using pv::masterdata::tell;

} // namespace

frmImportComp::frmImportComp() : Window(QStringLiteral("frmImportComp"))
{
    setWindowTitle(QStringLiteral("Import Party Names"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(6975), pv::twipsToPx(6450));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Frame2 = place(new QGroupBox(QStringLiteral("Import From Excel"), this), "Frame2", 120, 0, 6735, 1575);
    Label1_6 = place(new QLabel(QStringLiteral("Excel File"), Frame2), "Label1", 120, 300, 1095, 255);
    // The object is named Label1 and given index 6, the two parts the field name Label1_6 carries.
    pv::setControlIndex(Label1_6, 6);
    Text1 = place(new QLineEdit(Frame2), "Text1", 1320, 270, 3975, 315);
    // Only Command8_Click writes the path, so the file read later is always one chosen in the
    // dialog.
    Text1->setReadOnly(true);
    Command8 = place(new QPushButton(QStringLiteral("Open"), Frame2), "Command8", 5400, 240, 1215, 375);
    Label2 = place(new QLabel(QStringLiteral("Worksheet"), Frame2), "Label2", 120, 720, 1095, 255);
    Combo1 = place(new QComboBox(Frame2), "Combo1", 1320, 690, 3975, 315);
    Command7 = place(new QPushButton(QStringLiteral("Open Excel"), Frame2), "Command7", 5400, 660, 1215, 375);
    Check1 = place(new QCheckBox(QStringLiteral("Available in All Companies"), Frame2), "Check1", 1320, 1140, 3975, 255);

    Lstcomp = place(new QListView(this), "Lstcomp", 120, 1680, 6735, 4050);
    Lstcomp->setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Lines of one height: the list lays out a million of them without
    // measuring each.
    Lstcomp->setUniformItemSizes(true);
    // The model is parented to the list view, so Qt deletes it with the view.
    lines = new pv::masterdata::ImportLines(Lstcomp);
    Lstcomp->setModel(lines);

    Picture1 = place(new QFrame(this), "Picture1", 0, 6450 - 660, 6975, 660);
    Picture1->setAutoFillBackground(true);
    Label3 = place(new QLabel(QStringLiteral("Use \"Del\" Key to Remove Selected."), Picture1), "Label3", 120, 220, 3015, 255);
    // Copies the palette and changes only the text colour, so the label shows white on the bottom
    // strip.
    QPalette white = Label3->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label3->setPalette(white);
    Command2 = place(new QPushButton(QStringLiteral("&Import"), Picture1), "Command2", 3480, 160, 1455, 375);
    Command1 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command1", 5160, 160, 1455, 375);

    // Hidden. Their texts make the success message, the failure heading and the "Row" prefix of
    // Command2_Click.
    lbl1 = place(new QLabel(QStringLiteral("Party names imported:"), this), "lbl1", 0, 0, 0, 0);
    lbl2 = place(new QLabel(QStringLiteral("Nothing was imported."), this), "lbl2", 0, 0, 0, 0);
    lbl3 = place(new QLabel(QStringLiteral("Row"), this), "lbl3", 0, 0, 0, 0);
    lbl1->hide();
    lbl2->hide();
    lbl3->hide();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command1, &QPushButton::click);
    // Del reaches eventFilter before the list view handles it.
    Lstcomp->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
}

void frmImportComp::Form_Load()
{
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
}

void frmImportComp::Form_Activate()
{
    const QColor back = palette().color(QPalette::Window);
    pv::setBackgroundColor(Command8, back);
    pv::setBackgroundColor(Command7, back);
}

bool frmImportComp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Lstcomp && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Only the current line is removed, and only when it is also selected. The Del press is
        // consumed either way, so the view never acts on it.
        if (const QModelIndex line = Lstcomp->currentIndex();
            line.isValid() && Lstcomp->selectionModel()->isSelected(line))
            lines->removeRow(line.row());
        return true;
    }
    return Window::eventFilter(watched, event);
}

void frmImportComp::Command8_Click()
{
    const QString path = pv::dlg::provider().openFile(
        this, QStringLiteral("Open XLS File"), {},
        QStringLiteral("Excel Files (*.xls *.xlsx *.ods);;All Files (*)"));
    // An empty path means the file dialog was cancelled; Text1 and the sheet list stay as they
    // were.
    if (path.isEmpty()) {
        tell(QStringLiteral("Cancel was pressed"), this);
        return;
    }
    Text1->setText(path.trimmed());
    // The sheet list is emptied before opening, so a workbook that fails to open leaves no sheets
    // of the previous one.
    Combo1->clear();
    QString error;
    const auto book = pv::sheet::Workbook::open(Text1->text(), &error);
    if (!book) {
        tell(error, this);
        return;
    }
    Combo1->addItems(book->sheetNames());
    // No sheet is preselected: Command7_Click refuses until the user picks one.
    Combo1->setCurrentIndex(-1);
}

void frmImportComp::Command7_Click()
{
    if (Combo1->currentIndex() < 0) {
        pv::dlg::msgBox(QStringLiteral("Select the worksheet!"), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical,
                        this);
        Combo1->setFocus();
        return;
    }
    QString error;
    // The workbook is opened again from Text1 rather than kept from Command8_Click, so the sheet
    // is read as the file is now.
    const auto book = pv::sheet::Workbook::open(Text1->text(), &error);
    if (!book) {
        tell(error, this);
        return;
    }
    // Cleared so that an empty error after usedRange means the sheet itself is gone, which gets
    // its own message.
    error.clear();
    const auto table = book->usedRange(Combo1->currentText(), &error);
    if (!table) {
        tell(error.isEmpty() ? QStringLiteral("The worksheet \"%1\" is no longer in the workbook.").arg(Combo1->currentText())
                             : error,
             this);
        return;
    }
    // The first used column holds the names under a heading in the first used
    // row; the heading and the empty cells are no payees. Each line keeps the
    // sheet row it came from for the import's messages.
    QStringList names;
    QList<int> sheetRows;
    // Starting at 1 skips the heading row. With firstRow 2 and r 1, a line records sheet row 2 + 1
    // + 1 = 4.
    for (int r = 1; r < table->rows; ++r) {
        QString name = pv::sheet::valueText(table->at(r, 0));
        // Cells of only spaces are skipped, but a kept name is stored untrimmed.
        if (name.trimmed().isEmpty())
            continue;
        names << std::move(name);
        sheetRows << table->firstRow + r + 1;
    }
    // Appended after any lines already listed: reading a second sheet adds to the list instead of
    // replacing it.
    lines->append(names, sheetRows);
}

void frmImportComp::Command2_Click()
{
    if (pv::dlg::msgBox(QStringLiteral("Do you want to add the Company names"), pv::dlg::Buttons::YesNo, {},
                        pv::dlg::Icon::Question, this)
        != pv::dlg::Answer::Yes)
        return;
    QVector<pv::payees::ImportLine> toImport;
    // Names and sheet rows are paired by index. The model keeps both lists the same length,
    // because it adds and removes them together.
    toImport.reserve(lines->names().size());
    for (qsizetype i = 0; i < lines->names().size(); ++i)
        toImport.push_back({lines->names()[i], lines->sheetRows()[i]});
    // Company key 0 when "Available in All Companies" is ticked, otherwise the current company's
    // key.
    const auto result = pv::payees::importPayees(toImport, Check1->isChecked() ? 0 : pv::session().curCompAutokey);
    if (!result.error.isEmpty()) {
        // A failed row above 0 adds a prefix such as "Row 7: " to the message; row 0 or below adds
        // none.
        const QString row = result.failedRow > 0
                                ? lbl3->text() + QLatin1Char(' ') + QString::number(result.failedRow) + QStringLiteral(": ")
                                : QString();
        tell(pv::db::notDoneBecause(lbl2->text() + QLatin1Char('\n') + row, result.error), this);
        return;
    }
    // The list is left as it is after a successful import.
    tell(lbl1->text() + QLatin1Char(' ') + QString::number(result.imported), this);
}

namespace pv::masterdata {

QVariant ImportLines::data(const QModelIndex& index, int role) const
{
    // A row past the end gives an empty value instead of reading outside the lists.
    if (!index.isValid() || index.row() >= names_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return names_[index.row()];
    if (role == Qt::UserRole)
        return rows_[index.row()];
    return {};
}

bool ImportLines::removeRows(int row, int count, const QModelIndex& parent)
{
    // Refuses child parents, negative rows, zero counts and ranges past the end. For example, row
    // 3 with count 2 on 4 lines ends at 5, which is over 4.
    if (parent.isValid() || row < 0 || count < 1 || row + count > names_.size())
        return false;
    // Both lists lose the same range between the begin and end calls, so views update and names
    // stay paired with their rows.
    beginRemoveRows({}, row, row + count - 1);
    names_.remove(row, count);
    rows_.remove(row, count);
    endRemoveRows();
    return true;
}

void ImportLines::append(const QStringList& names, const QList<int>& sheetRows)
{
    // An empty batch returns early: beginInsertRows would otherwise get a last row one below its
    // first.
    if (names.isEmpty())
        return;
    // With 10 lines present and 5 new ones, rows 10 to 14 are inserted.
    const int first = int(names_.size());
    beginInsertRows({}, first, first + int(names.size()) - 1);
    names_ << names;
    // The caller passes sheetRows as long as names, which keeps the two lists aligned.
    rows_ << sheetRows;
    endInsertRows();
}

} // namespace pv::masterdata

void frmImportComp::Command1_Click()
{
    close();
}
