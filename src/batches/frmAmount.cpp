#include "batches/frmAmount.h"

#include <QKeyEvent>

#include "batches/batchrun.h"
#include "batches/batchstore.h"
#include "batches/batchwindow.h"
#include "batches/controls.h"
#include "batches/series.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/payeelist.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

using namespace pv::batches;

namespace {

using pv::place;

// Enter in the amount box is the same as "&Enter".
class EnterFilter : public QObject {
public:
    explicit EnterFilter(frmAmount* w) : QObject(w), w_(w) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                w_->Command1_Click();
                return true;
            }
        }
        return false;
    }

private:
    frmAmount* w_;
};

} // namespace

frmAmount::frmAmount() : Window(QStringLiteral("frmAmount"))
{
    setWindowTitle(QStringLiteral("Enter Amount"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(8175), pv::twipsToPx(1680));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    struct Caption {
        const char* text;
        int left, width;
    };
    const Caption captions[] = {{"Pay Against", 240, 3135}, {"Cheque No.", 3480, 1455}, {"Cheque Date", 5040, 1575},
                                {"Amount", 6720, 1335}};
    for (int i = 0; i < 4; ++i) {
        Label1[i] = place(new QLabel(QString::fromLatin1(captions[i].text), this), "Label1", captions[i].left, 60,
                          captions[i].width, 255);
        pv::setControlIndex(Label1[i], i);
    }
    cmbComp = place(new QComboBox(this), "cmbComp", 240, 360, 3135, 315);
    cmbComp->setEditable(true);
    cmbComp->setInsertPolicy(QComboBox::NoInsert);
    txtCno = place(new QLineEdit(this), "txtCno", 3480, 360, 1455, 315);
    txtCno->setAlignment(Qt::AlignRight);
    dt = place(new QDateEdit(this), "dt", 5040, 360, 1575, 315);
    dt->setCalendarPopup(true);
    txtAmt = place(new QLineEdit(QStringLiteral("0.00"), this), "txtAmt", 6720, 360, 1335, 315);
    txtAmt->setAlignment(Qt::AlignRight);
    pv::selectTextOnFocus(txtAmt);
    Picture1 = place(new QFrame(this), "Picture1", 0, 1680 - 615, 8175, 615);
    Picture1->setAutoFillBackground(true);
    Image1 = place(new QFrame(Picture1), "Image1", 0, 0, 8175, 45);
    Image1->setFrameShape(QFrame::HLine);
    Command1 = place(new QPushButton(QStringLiteral("&Enter"), Picture1), "Command1", 8175 - 1700, 120, 1455, 375);

    txtAmt->installEventFilter(new EnterFilter(this));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(txtCno, &QLineEdit::editingFinished, this, [this] { txtCno_LostFocus(); });
    pv::installTypeAhead(cmbComp);
    setTabOrder(cmbComp, txtCno);
    setTabOrder(txtCno, dt);
    setTabOrder(dt, txtAmt);
    setTabOrder(txtAmt, Command1);
}

void frmAmount::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    dt->setDisplayFormat(pv::session().stdDateFormat);
    // The company's own active payees, from the process's payee list.
    const pv::payees::PayeeListPtr payees = pv::payees::currentPayees();
    pv::setComboItems(cmbComp, payees ? payees->ownBoxNames() : QStringList());
    cmbComp->setCurrentIndex(-1);
}

void frmAmount::edit(BatchWindow& owner, int row)
{
    // Built afresh on every opening: the payee box takes the process's list again.
    pv::Forms::unload<frmAmount>();
    frmAmount& w = pv::form<frmAmount>();
    w.owner_ = &owner;
    w.row_ = row;
    w.id_ = owner.batchRun().rowId(row);
    w.cmbComp->setEditText(owner.FG->textMatrix(row, colPayee));
    if (const auto date = readDate(owner.FG->textMatrix(row, colChequeDate)))
        w.dt->setDate(*date);
    w.txtAmt->setText(owner.FG->textMatrix(row, colAmount));
    w.txtCno->setText(owner.FG->textMatrix(row, colNumber));
    w.showModal(&owner);
}

void frmAmount::txtCno_LostFocus()
{
    // Digits beyond the range are the cheque's number mistyped: they stay
    // for the user to mend, and storing the row says the range.
    if (onlyDigits(txtCno->text()) && !readNumber(txtCno->text()))
        return;
    txtCno->setText(numberText(readNumber(txtCno->text()).value_or(0)));
}

bool frmAmount::sayPrinted()
{
    // The row is found by its identity: rows before it may have left the grid.
    if (const int at = owner_->batchRun().rowOf(id_))
        row_ = at;
    const std::optional<QStringList> printed = owner_->batchRun().printedCells(row_);
    if (printed)
        pv::dlg::msgBox(BatchRun::editNotKeptText(row_, *printed), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
    return printed.has_value();
}

void frmAmount::Command1_Click()
{
    const int decimals = decimalsOf(pv::session().chqDec);
    const QString amount = amountBoxText(txtAmt->text(), decimals);
    // A row the batch run printed, before the editor opened or since, keeps
    // what went out.
    if (owner_ && owner_->batchRun().rowOf(id_) == 0) {
        pv::dlg::msgBox(rowGoneText(row_), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
    } else if (owner_ && !sayPrinted()) {
        owner_->FG->setTextMatrix(row_, colPayee, cmbComp->currentText());
        owner_->FG->setTextMatrix(row_, colAmount, amount);
        // The grid's dates are written in one format, whoever writes them.
        owner_->FG->setTextMatrix(row_, colChequeDate, dateText(dt->date()));
        owner_->FG->setTextMatrix(row_, colNumber, txtCno->text());
        owner_->batchRun().gridChanged();
    }
    hide();
    pv::Forms::unloadWindow(this);
}

void frmAmount::runEnded(BatchWindow& owner)
{
    if (!pv::Forms::isLoaded<frmAmount>())
        return;
    frmAmount& w = pv::form<frmAmount>();
    if (w.owner_ != &owner)
        return;
    // The run printed every row: the grid is cleared and the edit has no row left.
    w.sayPrinted();
    w.hide();
    pv::Forms::unloadWindow(&w);
}
