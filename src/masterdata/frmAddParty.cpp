/*
 * Builds the "New Party Name" dialog, which creates one payee or edits the one whose key is in the
 * hidden lblRef. getDetails fills the boxes from that key, read within the current company. Save,
 * reached through the button or Enter in the name box, rewrites the payee when lblRef has text.
 * Otherwise it first rejects a name already taken in the current company and then inserts. The
 * dialog closes only after a successful write. A payee whose company key is 0 is the one shown as
 * "Available in all Companies".
 */
#include "masterdata/frmAddParty.h"

#include <QShortcut>

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "masterdata/placement.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

using pv::place;
using pv::masterdata::tell;

} // namespace

frmAddParty::frmAddParty() : Window(QStringLiteral("frmAddParty"))
{
    setWindowTitle(QStringLiteral("New Party Name"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(6975), pv::twipsToPx(2385));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Label1 = place(new QLabel(QStringLiteral("Party/Payee Name"), this), "Label1", 240, 360, 1695, 255);
    txtParty = place(new QLineEdit(this), "txtParty", 2040, 330, 4575, 315);
    txtParty->setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    CheckActive = place(new QCheckBox(QStringLiteral("Active"), this), "CheckActive", 2040, 780, 1455, 255);
    CheckActive->setChecked(true);
    CheckAll = place(new QCheckBox(QStringLiteral("Available in all Companies"), this), "CheckAll", 3600, 780, 3015, 255);

    // The button bar starts at 2385 - 660 = 1725 twips, at the bottom of the dialog.
    Picture1 = place(new QFrame(this), "Picture1", 0, 2385 - 660, 6975, 660);
    Picture1->setAutoFillBackground(true);
    Command2 = place(new QPushButton(QStringLiteral("&Save"), Picture1), "Command2", 3480, 160, 1455, 375);
    Command1 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command1", 5160, 160, 1455, 375);

    // Hidden carriers: lbl1 holds the duplicate-name message, and lblRef holds the payee key
    // (empty for a new payee).
    lbl1 = place(new QLabel(QStringLiteral("This party name already exists."), this), "lbl1", 0, 0, 0, 0);
    lblRef = place(new QLabel(this), "lblRef", 0, 0, 0, 0);
    lbl1->hide();
    lblRef->hide();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command1, &QPushButton::click);
    // Pressing Enter in the name box saves, just like the Save button.
    connect(txtParty, &QLineEdit::returnPressed, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmAddParty::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::openMainConnection();
}

// If lblRef is not a number (for example empty, for a new payee), this returns true and leaves the
// default boxes.
bool frmAddParty::getDetails()
{
    bool ok = false;
    const qint64 key = lblRef->text().toLongLong(&ok);
    if (!ok)
        return true;
    QString error;
    const auto p = pv::payees::loadPayee(key, pv::session().curCompAutokey, &error);
    if (!error.isEmpty()) {
        tell(error, this);
        return false;
    }
    if (!p)
        return true;
    // Company key 0 marks a payee shared by all companies, so it ticks CheckAll.
    CheckAll->setChecked(p->compAutokey == 0);
    txtParty->setText(p->name);
    CheckActive->setChecked(p->active);
    return true;
}

pv::payees::Payee frmAddParty::entered() const
{
    pv::payees::Payee p;
    // Ticking CheckAll writes company key 0, the same value that getDetails reads back as shared.
    p.compAutokey = CheckAll->isChecked() ? 0 : pv::session().curCompAutokey;
    p.name = txtParty->text();
    p.active = CheckActive->isChecked();
    return p;
}

bool frmAddParty::saveData()
{
    QString error;
    if (!pv::payees::insertPayee(entered(), &error)) {
        tell(error, this);
        return false;
    }
    return true;
}

bool frmAddParty::updateData()
{
    QString error;
    bool found = false;
    if (!pv::payees::updatePayee(lblRef->text().toLongLong(), pv::session().curCompAutokey, entered(), &found,
                                 &error)) {
        tell(error, this);
        return false;
    }
    // The return value rests only on updatePayee's result; found is not read.
    return true;   // a payee deleted meanwhile: nothing written, the editor closes
}

// Only a new payee goes through the duplicate-name check. An edit goes straight to the rewrite, so
// renaming to an existing name is not stopped here.
void frmAddParty::Command2_Click()
{
    if (!lblRef->text().isEmpty()) {
        if (updateData())
            close();
        return;
    }
    QString error;
    const bool taken = pv::payees::nameTaken(txtParty->text(), pv::session().curCompAutokey, &error);
    // A failed lookup is reported and stops the save, so no insert is tried when it is unknown
    // whether the name is free.
    if (!error.isEmpty()) {
        tell(error, this);
        return;
    }
    if (taken) {
        tell(lbl1->text(), this);
        return;
    }
    if (saveData())
        close();
}

void frmAddParty::Command1_Click()
{
    close();
}
