/*
 * Builds the company editor as a fixed-size dialog, fills it from the stored company whose key the
 * caller wrote into lblRef, and on Save either creates a company or rewrites that one. Save checks
 * the user's right and the name first. It closes the window only when the store reports success,
 * so a failed save leaves the typed values for another try. Escape clicks the Close button placed
 * outside the visible area, which closes without storing.
 */
#include "masterdata/frmCompany.h"

#include <QShortcut>

#include "core/lang.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "masterdata/placement.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

using pv::place;
using pv::masterdata::tell;
using pv::rights::Command;

// A caption in the left column, 1455 by 255 twips, at the given top.
QLabel* caption(QWidget* parent, const char* name, const char* text, int top)
{
    return place(new QLabel(QString::fromLatin1(text), parent), name, 240, top, 1455, 255);
}

// An entry box starting at 1800, past a caption's right edge at 240 + 1455 = 1695.
QLineEdit* box(QWidget* parent, const char* name, int top)
{
    return place(new QLineEdit(parent), name, 1800, top, 4095, 315);
}

} // namespace

frmCompany::frmCompany() : Window(QStringLiteral("frmCompany"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The size is given in twips and converted to pixels, like every position passed to place.
    setFixedSize(pv::twipsToPx(6255), pv::twipsToPx(4815));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    // Each caption sits 30 twips below its box's top, which centres the 255-twip label on the
    // 315-twip box: (315 - 255) / 2 = 30.
    Label1 = caption(this, "Label1", "Company Name", 270);
    TxtName = box(this, "TxtName", 240);
    Label2 = caption(this, "Label2", "Address", 660);
    txtAddress = place(new QPlainTextEdit(this), "txtAddress", 1800, 630, 4095, 915);
    // Tab leaves the address box instead of being typed into it, so the form can be walked with
    // Tab.
    txtAddress->setTabChangesFocus(true);
    Label3 = caption(this, "Label3", "Company Phone", 1650);
    txtPhone = box(this, "txtPhone", 1620);
    Label4 = caption(this, "Label4", "Email", 2040);
    txtemail = box(this, "txtemail", 2010);
    Label5 = caption(this, "Label5", "Contact Name", 2430);
    txtCName = box(this, "txtCName", 2400);
    Label6 = caption(this, "Label6", "Contact Phone", 2820);
    txtCPhone = box(this, "txtCPhone", 2790);
    Check1 = place(new QCheckBox(QStringLiteral("Active"), this), "Check1", 1800, 3210, 1455, 255);
    // Holds the company key as text. Empty means a new company; Command1_Click uses that to choose
    // between create and update.
    lblRef = place(new QLabel(this), "lblRef", 6000, 3210, 15, 15);

    // A 660-twip strip along the bottom: its top is 4815 - 660 = 4155.
    Picture1 = place(new QFrame(this), "Picture1", 0, 4815 - 660, 6255, 660);
    Picture1->setAutoFillBackground(true);
    Command1 = place(new QPushButton(QStringLiteral("&Save"), Picture1), "Command1", 4440, 160, 1455, 375);
    // Outside the visible area: only Escape reaches it.
    Command2 = place(new QPushButton(QStringLiteral("&Close"), this), "Command2", 7000, 7000, 1455, 375);
    // Hidden. Command1_Click shows its text as the message for an empty name.
    lbl1 = place(new QLabel(QStringLiteral("Enter the company name."), this), "lbl1", 0, 0, 0, 0);
    lbl1->hide();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command2, &QPushButton::click);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmCompany::Form_Load()
{
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::openMainConnection();
}

bool frmCompany::loadData()
{
    QString error;
    // An empty or non-numeric lblRef turns into key 0 through toLongLong.
    const auto c = pv::companies::loadCompany(lblRef->text().toLongLong(), &error);
    // The error is tested before the result: a non-empty error means the read failed, whatever c
    // holds.
    if (!error.isEmpty()) {
        tell(error, this);
        return false;
    }
    // No company and no error counts as success: the fields keep what they hold and the editor can
    // still open.
    if (!c)
        return true;
    TxtName->setText(c->name);
    txtAddress->setPlainText(c->address);
    txtPhone->setText(c->phone);
    txtemail->setText(c->email);
    txtCName->setText(c->contactName);
    txtCPhone->setText(c->contactPhone);
    Check1->setChecked(c->active);
    return true;
}

pv::companies::Company frmCompany::entered() const
{
    return {TxtName->text(),  txtAddress->toPlainText(), txtPhone->text(), txtemail->text(),
            txtCName->text(), txtCPhone->text(),         Check1->isChecked()};
}

bool frmCompany::saveData()
{
    QString error;
    if (!pv::companies::createCompany(entered(), &error)) {
        tell(error, this);
        return false;
    }
    return true;
}

bool frmCompany::updateData()
{
    QString error;
    bool found = false;
    if (!pv::companies::updateCompany(lblRef->text().toLongLong(), entered(), &found, &error)) {
        tell(error, this);
        return false;
    }
    return true;
}

void frmCompany::Command1_Click()
{
    // Without the CompanyDetails right nothing is checked or stored.
    if (!pv::rights::check(Command::CompanyDetails, this))
        return;
    // Only an empty name is refused; a name of spaces passes this test.
    if (TxtName->text().isEmpty()) {
        tell(lbl1->text(), this);
        TxtName->setFocus();
        return;
    }
    // An empty lblRef creates a company; otherwise the company with lblRef's key is updated. The
    // window closes only on true. On false the message has already been shown and the values stay.
    if (lblRef->text().isEmpty() ? saveData() : updateData())
        close();
}

void frmCompany::Command2_Click()
{
    close();
}
