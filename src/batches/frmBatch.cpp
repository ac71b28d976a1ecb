/*
 * Edits a company's named batches of payees on the main connection. The batch box lists the
 * company's batch names and the payee box lists the company's own payees. Choosing a batch name
 * fills the member list. "&Add" puts the chosen payee into the batch named in the box, and
 * "Delete" removes the selected member after a Yes. A change the store refuses shows the
 * connection's last error and leaves the list as it stands; a change that succeeds reads the
 * members again. Loading opens the main connection before the names are read, and members are read
 * only when both succeeded.
 */
#include "batches/frmBatch.h"

#include "batches/batchstore.h"
#include "batches/controls.h"
#include "core/cancelbutton.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "data/payeelist.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

using pv::batches::hidden;
using pv::batches::place;

// A fixed-size dialog on a white background, with a bottom strip (Picture1) that holds "&Close".
frmBatch::frmBatch() : Window(QStringLiteral("frmBatch"))
{
    setWindowTitle(QStringLiteral("Create New Batch."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(7680), pv::twipsToPx(5925));
    setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Label1[0] = place(new QLabel(QStringLiteral("Batch Name"), this), "Label1", 240, 360, 2295, 255, 0);
    QFont bold = Label1[0]->font();
    bold.setBold(true);
    Label1[0]->setFont(bold);
    cmbBatch = place(new QComboBox(this), "cmbBatch", 2760, 360, 3135, 315);
    cmbBatch->setEditable(true);
    cmbBatch->setInsertPolicy(QComboBox::NoInsert);
    Label1[1] = place(new QLabel(QStringLiteral("Company Name"), this), "Label1", 240, 720, 2295, 255, 1);
    cmbComp = place(new QComboBox(this), "cmbComp", 2760, 720, 3135, 315);
    cmbComp->setEditable(true);
    cmbComp->setInsertPolicy(QComboBox::NoInsert);
    Command1 = place(new QPushButton(QStringLiteral("&Add"), this), "Command1", 6120, 360, 1455, 375);
    Command2 = place(new QPushButton(QStringLiteral("Delete"), this), "Command2", 6120, 720, 1455, 375);
    // Command3 is a narrow button that closes the window, as "&Close" does.
    Command3 = place(new QPushButton(QStringLiteral("Command3"), this), "Command3", 6240, 2640, 255, 375);
    lstComp = place(new QListWidget(this), "lstComp", 120, 1320, 7455, 3765);
    lstComp->setSortingEnabled(true);

    Picture1 = place(new QFrame(this), "Picture1", 0, 5925 - 550, 7680, 550);
    Picture1->setAutoFillBackground(true);
    Image1 = place(new QFrame(Picture1), "Image1", 0, 0, 7680, 45);
    Image1->setFrameShape(QFrame::HLine);
    Command4 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command4", 5760, 160, 1695, 315);
    QFont strip = pv::fonts::makeFont(QStringLiteral("Tahoma"), 6.75);
    strip.setBold(true);
    Command4->setFont(strip);

    // The hidden labels hold the removal question and the heading of the failure message, which
    // are read from the labels' texts each time they are used.
    lblDelete = hidden(new QLabel(QStringLiteral("Do you want to remove this payee from the batch?"), this),
                       "lblDelete");
    lblFailed = hidden(new QLabel(QStringLiteral("The batch could not be changed:"), this), "lblFailed");

    pv::setCancelButton(this, Command4);
    pv::installTypeAhead(cmbComp);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { close(); });
    connect(Command4, &QPushButton::clicked, this, [this] { close(); });
    // Choosing a name from the list shows its members; typing one does not.
    connect(cmbBatch, &QComboBox::activated, this, [this] { fillMembers(); });
}

void frmBatch::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // The connection is opened before any read of batch names, and its result decides whether the
    // names and members are read at all.
    const bool connected = pv::openMainConnection();
    addcomp();
    // The members' list starts empty. A connection that did not open has
    // said so, and names that could not be read are said: the server is not
    // asked again for the list (one message for the opening).
    if (connected && AddBatch())
        fillMembers();
}

void frmBatch::Form_Activate()
{
    // At each activation, "&Add" and "Delete" take the window's current background colour.
    const QColor back = palette().color(QPalette::Window);
    pv::setBackgroundColor(Command1, back);
    pv::setBackgroundColor(Command2, back);
}

void frmBatch::addcomp()
{
    // From the process's payee list: every payee of the company itself,
    // active or not, in the order they were added (shared payees are no
    // member of a company's batch).
    const pv::payees::PayeeListPtr payees = pv::payees::currentPayees();
    pv::setComboItems(cmbComp, payees ? payees->ownNamesByKey() : QStringList());
    cmbComp->setCurrentIndex(-1);
    // Clearing the edit text leaves no payee chosen, so "&Add" does nothing until one is picked or
    // typed.
    cmbComp->setEditText(QString());
}

bool frmBatch::AddBatch()
{
    QString failed;
    const QStringList names = pv::batches::batchNames(pv::db::mainCon(), pv::session().curCompAutokey, &failed);
    // A non-empty failure text marks a failed read; the box keeps its earlier items and the caller
    // reads no members.
    if (!failed.isEmpty()) {
        pv::dlg::msgBox(pv::batches::namesNotReadText(failed), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return false;
    }
    cmbBatch->clear();
    cmbBatch->addItems(names);
    // After a successful read no batch is named, so the members read next are those for an empty
    // name.
    cmbBatch->setEditText(QString());
    return true;
}

void frmBatch::fillMembers()
{
    QString failed;
    const QStringList members =
        pv::batches::batchMembers(pv::db::mainCon(), pv::session().curCompAutokey, cmbBatch->currentText(), &failed);
    if (!failed.isEmpty()) {
        pv::dlg::msgBox(pv::batches::membersNotReadText(cmbBatch->currentText(), failed), pv::dlg::Buttons::Ok, {},
                        pv::dlg::Icon::Critical, this);
        // The box's text goes back to the batch whose members are listed, so the name and the list
        // agree: with "A" listed, a failed read of "B" puts "A" back and leaves A's members shown.
        cmbBatch->setEditText(listed_);
        return;
    }
    listed_ = cmbBatch->currentText();
    lstComp->clear();
    lstComp->addItems(members);
}

void frmBatch::failed()
{
    // The message is the lblFailed heading and a line break, followed by the main connection's
    // last error in words.
    pv::dlg::msgBox(pv::db::notDoneBecause(lblFailed->text() + QLatin1Char('\n'), pv::db::mainCon().lastErrorInWords()),
                    pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
}

void frmBatch::Command1_Click()
{
    const QString batch = cmbBatch->currentText();
    const QString payee = cmbComp->currentText();
    // An empty batch name or payee adds nothing and shows nothing; a typed batch name that is not
    // in the list is passed to the store as it stands.
    if (batch.isEmpty() || payee.isEmpty())
        return;
    if (!pv::batches::addBatchMember(pv::db::mainCon(), pv::session().curCompAutokey, batch, payee)) {
        // The list stands as it was; the server is not asked again.
        failed();
        return;
    }
    fillMembers();
}

void frmBatch::Command2_Click()
{
    QListWidgetItem* item = lstComp->currentItem();
    // Only a current item that is also selected is removed; a current item left unselected does
    // nothing.
    if (!item || !item->isSelected())
        return;
    if (pv::dlg::msgBox(lblDelete->text(), pv::dlg::Buttons::YesNo, {}, pv::dlg::Icon::Question, this)
        != pv::dlg::Answer::Yes)
        return;
    if (!pv::batches::removeBatchMember(pv::db::mainCon(), pv::session().curCompAutokey, cmbBatch->currentText(),
                                        item->text())) {
        // The list stands as it was; the server is not asked again.
        failed();
        return;
    }
    fillMembers();
}
