/*
 * Builds the "Create Bank Account" dialog, which adds one bank account or edits an existing one,
 * and moves that account's cheque design to and from .chq files. The hidden label lblRef holds the
 * account's key: it is empty for a new account, and getDetails fills the boxes from it. Save
 * checks the required boxes, then rewrites the account when lblRef has text and inserts a new one
 * when it is empty; on success both paths close the window. Export appends the stored design to a
 * chosen file as one line. Import and Paste read a file, ask the user, and store its design
 * against lblRef's key, so the account must be saved first.
 */
#include "masterdata/frmAccount.h"

#include <QShortcut>

#include "chequewindow/accountsettings.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "masterdata/accountstore.h"
#include "masterdata/designfile.h"
#include "masterdata/placement.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

using pv::place;

// Makes a 1455 by 255 twip label with a regular or bold font and gives it an index, so two labels
// can share one name, as Label1 and Label2 do.
QLabel* arrayLabel(QWidget* parent, const char* name, int index, const char* caption, int left, int top, bool bold)
{
    auto* l = place(new QLabel(QString::fromLatin1(caption), parent), name, left, top, 1455, 255);
    pv::setControlIndex(l, index);
    l->setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25, bold));
    return l;
}

} // namespace

frmAccount::frmAccount() : Window(QStringLiteral("frmAccount"))
{
    setWindowTitle(QStringLiteral("Create Bank Account"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The dialog is 7425 by 2880 twips. Every place call below takes twips in the same units
    // (left, top, width, height).
    setFixedSize(pv::twipsToPx(7425), pv::twipsToPx(2880));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Label1[1] = arrayLabel(this, "Label1", 1, "Select Company", 600, 240, true);
    cmbComp = place(new QComboBox(this), "cmbComp", 2160, 240, 2895, 315);
    Label1[0] = arrayLabel(this, "Label1", 0, "Bank Code", 600, 600, true);
    txtBcode = place(new QLineEdit(this), "txtBcode", 2160, 600, 2775, 285);
    Label2[0] = arrayLabel(this, "Label2", 0, "Bank Name", 600, 960, false);
    txtBankName = place(new QLineEdit(this), "txtBankName", 2160, 960, 2775, 285);
    Label2[1] = arrayLabel(this, "Label2", 1, "Account No", 600, 1320, false);
    txtAccNo = place(new QLineEdit(this), "txtAccNo", 2160, 1320, 2775, 285);
    Check1 = place(new QCheckBox(QStringLiteral("Active"), this), "Check1", 600, 1680, 1815, 255);
    Check1->setLayoutDirection(Qt::RightToLeft);   // the box right of its caption
    Check1->setChecked(true);
    lblpath = place(new QLabel(this), "lblpath", 600, 1920, 6135, 255);
    lblpath->setAttribute(Qt::WA_TranslucentBackground);

    Command3 = place(new QPushButton(QStringLiteral("&Export"), this), "Command3", 5640, 360, 1215, 375);
    Command4 = place(new QPushButton(QStringLiteral("&Import"), this), "Command4", 5640, 840, 1215, 375);
    Command5 = place(new QPushButton(QStringLiteral("Paste"), this), "Command5", 5640, 1320, 1215, 375);

    // The button bar starts at 2880 - 615 = 2265 twips, so it fills the last 615 twips of the
    // dialog.
    Picture1 = place(new QFrame(this), "Picture1", 0, 2880 - 615, 7425, 615);
    Picture1->setAutoFillBackground(true);
    Image1 = place(new QFrame(Picture1), "Image1", 0, 0, 7425, 45);
    Image1->setFrameShape(QFrame::HLine);
    Command2 = place(new QPushButton(QStringLiteral("&Save"), Picture1), "Command2", 4080, 160, 1455, 375);
    Command1 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command1", 5760, 160, 1455, 375);

    // These zero-size controls carry data rather than show it: lblRef holds the account key, and
    // lbl1 and lbl2 hold the texts of the save-failure and missing-field messages.
    lblRef = place(new QLabel(this), "lblRef", 0, 0, 0, 0);
    lbl1 = place(new QLabel(QStringLiteral("The bank account could not be saved."), this), "lbl1", 0, 0, 0, 0);
    lbl2 = place(new QLabel(QStringLiteral("Select a company and enter the bank code and the account number."), this),
                 "lbl2", 0, 0, 0, 0);
    List1 = place(new QListWidget(this), "List1", 0, 0, 0, 0);
    for (QWidget* hidden : {static_cast<QWidget*>(lblRef), static_cast<QWidget*>(lbl1),
                            static_cast<QWidget*>(lbl2), static_cast<QWidget*>(List1)})
        hidden->hide();

    // Escape presses "&Import"; no button is pressed by Enter.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command4, &QPushButton::click);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
}

void frmAccount::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // The main connection is opened before addcomp reads the company names.
    pv::openMainConnection();
    addcomp();
}

void frmAccount::addcomp()
{
    cmbComp->addItems(pv::accounts::companyNames());
    // With no company selected, currentText is empty, so Save refuses to run until the user picks
    // one or getDetails selects the account's company.
    cmbComp->setCurrentIndex(-1);
}

// If lblRef is not a number (for example empty, for a new account), this returns true and leaves
// the boxes alone. A failed read shows a message and returns false. If no account is found, it
// returns true with the boxes unchanged.
bool frmAccount::getDetails()
{
    bool ok = false;
    const qint64 key = lblRef->text().toLongLong(&ok);
    if (!ok)
        return true;
    QString error;
    const auto a = pv::accounts::load(key, &error);
    if (!error.isEmpty()) {
        pv::dlg::msgBox(error);
        return false;
    }
    if (!a)
        return true;
    // The company is selected only when its name is in the list exactly. Otherwise the combo keeps
    // its current selection.
    const int comp = cmbComp->findText(a->companyName, Qt::MatchExactly);
    if (comp >= 0)
        cmbComp->setCurrentIndex(comp);
    txtBcode->setText(a->bankCode);
    txtBankName->setText(a->bank);
    txtAccNo->setText(a->accNo);
    Check1->setChecked(a->active);
    return true;
}

qint64 frmAccount::getCompAuto(const QString& displayName, QString* error)
{
    return pv::accounts::companyKey(displayName, error);
}

namespace {

// The account as typed; a failed read of its company's key sets *error.
pv::accounts::Account accountFromBoxes(frmAccount& w, QString* error)
{
    pv::accounts::Account a;
    // If the company key can't be read, *error is set but the other fields are still copied.
    // Callers check the error before they write anything.
    a.compAutokey = w.getCompAuto(w.cmbComp->currentText(), error);
    a.bankCode = w.txtBcode->text();
    a.bank = w.txtBankName->text();
    a.accNo = w.txtAccNo->text();
    a.active = w.Check1->isChecked();
    return a;
}

} // namespace

void frmAccount::saveSetting(qint64 accAutokey)
{
    pv::cheque::addAccountSettings(pv::db::mainCon(), accAutokey);
}

void frmAccount::Command2_Click()
{
    // Only an empty text counts as missing; blanks pass and the bank name
    // may stay empty.
    if (cmbComp->currentText().isEmpty() || txtAccNo->text().isEmpty() || txtBcode->text().isEmpty()) {
        pv::dlg::msgBox(lbl2->text());
        return;
    }
    // When lblRef has text, an existing account is being edited.
    if (!lblRef->text().isEmpty())
        updateData();
    else
        saveData();
}

void frmAccount::saveData()
{
    QString error;
    const pv::accounts::Account a = accountFromBoxes(*this, &error);
    // Insert runs only when the company key was read. On either failure the message is lbl1's
    // text, a newline, then the reason, and the window stays open so the user can correct the
    // input.
    if (!error.isEmpty() || !pv::accounts::insert(a, &error)) {
        pv::dlg::msgBox(pv::db::notDoneBecause(lbl1->text() + QLatin1Char('\n'), error));
        return;
    }
    close();
}

void frmAccount::updateData()
{
    bool ok = false;
    const qint64 key = lblRef->text().toLongLong(&ok);
    bool found = false;
    QString error;
    const pv::accounts::Account a = accountFromBoxes(*this, &error);
    // If lblRef does not parse as a number, ok is false and the condition short-circuits: nothing
    // is written, no error is shown, and the window still closes below. The found flag is filled
    // by update but not read here.
    if (ok && (!error.isEmpty() || !pv::accounts::update(key, a, &found, &error))) {
        pv::dlg::msgBox(pv::db::notDoneBecause(lbl1->text() + QLatin1Char('\n'), error));
        return;
    }
    close();
}

void frmAccount::Command1_Click()
{
    close();
}

void frmAccount::List1_Click()
{
    pv::dlg::msgBox(QString::number(List1->count()));
}

// Exporting needs a saved account. The design is read by lblRef's key, and if no design is found
// and no error is given, the user sees "Design not found".
void frmAccount::Command3_Click()
{
    if (lblRef->text().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("No design found"));
        return;
    }
    QString error;
    const auto design = pv::accounts::loadDesign(lblRef->text().toLongLong(), &error);
    if (!design) {
        pv::dlg::msgBox(error.isEmpty() ? QStringLiteral("Design not found") : error);
        return;
    }
    const auto line = pv::designfile::formatLine(*design, &error);
    if (!line) {
        pv::dlg::msgBox(error);
        return;
    }
    // The bank code is offered as the default file name. The line is appended, so exporting to an
    // existing file adds one more design line to it.
    const QString path = pv::dlg::provider().saveFile(this, {}, txtBcode->text(),
                                                      QStringLiteral("Chq Files (*.chq);;All Files (*)"));
    if (path.isEmpty())
        return;
    if (!pv::designfile::appendLine(path, *line, &error))
        pv::dlg::msgBox(error);
}

void frmAccount::Command4_Click()
{
    if (lblRef->text().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("First save a Bank Account and Try again"));
        return;
    }
    // A cancelled dialog returns an empty path, and nothing happens.
    const QString path = pv::dlg::provider().openFile(this, QStringLiteral("Select File"), {},
                                                      QStringLiteral("Apps (*.chq)"));
    if (path.isEmpty())
        return;
    importFile(path);
}

void frmAccount::Command5_Click()
{
    const QStringList files = pv::getClipboardFiles();
    if (files.isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("No Files selected to Import"));
        return;
    }
    // Of several files copied together the last one is taken; a file of
    // another type is passed over without a word.
    const QString path = files.back();
    // The test only looks at the last three letters, with no dot and ignoring case, so "a.CHQ"
    // passes. The file type is checked before the saved-account check, so a file of another type
    // gives no message even when no account is saved.
    if (!path.endsWith(QStringLiteral("chq"), Qt::CaseInsensitive))
        return;
    if (lblRef->text().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("First save a Bank Account and Try again"));
        return;
    }
    importFile(path);
}

void frmAccount::importFile(const QString& path)
{
    // The path is shown before the read, so it stays on screen even when the read fails.
    lblpath->setText(path);
    QString error;
    const auto text = pv::designfile::readDesignText(path, &error);
    if (!text) {
        pv::dlg::msgBox(error);
        return;
    }
    // The design is stored only if the user answers yes.
    if (pv::dlg::ask(QStringLiteral("Do you want to import this design?")))
        importData(*text);
}

void frmAccount::importData(const QString& designText)
{
    QString why;
    const auto design = pv::designfile::parseDesign(designText, &why);
    if (!design) {
        pv::dlg::msgBox(QStringLiteral("Please select a valid chq file") + QStringLiteral("\n\n") + why);
        return;
    }
    QString error;
    // The store reports Added or Updated on success. A failure shows the store's own error text.
    switch (pv::accounts::storeDesign(lblRef->text().toLongLong(), *design, &error)) {
    case pv::accounts::DesignStore::Added:
        pv::dlg::msgBox(QStringLiteral("Design Added"));
        break;
    case pv::accounts::DesignStore::Updated:
        pv::dlg::msgBox(QStringLiteral("Design Updated"));
        break;
    case pv::accounts::DesignStore::Failed:
        pv::dlg::msgBox(error);
        break;
    }
}
