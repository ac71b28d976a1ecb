/*
 * Builds the change-password dialog with three masked boxes. "Change", or Enter in the
 * confirmation box, passes the logged-in user's key and the three texts to changePassword, then
 * shows one message chosen by the outcome. No outcome closes the dialog or clears the boxes; only
 * Close or Escape closes it.
 */
#include "masterdata/frmPChange.h"

#include <QShortcut>

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "masterdata/placement.h"
#include "masterdata/userstore.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

using pv::place;
using pv::masterdata::tell;

// Password echo masks what is typed; the tooltip names the box.
QLineEdit* passwordBox(QWidget* parent, const char* name, const char* tip, int top)
{
    auto* box = place(new QLineEdit(parent), name, 2040, top, 2535, 315);
    box->setEchoMode(QLineEdit::Password);
    box->setToolTip(QString::fromLatin1(tip));
    return box;
}

} // namespace

frmPChange::frmPChange() : Window(QStringLiteral("frmPChange"))
{
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(4935), pv::twipsToPx(2850));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Label1 = place(new QLabel(QStringLiteral("Old Password"), this), "Label1", 240, 300, 1695, 255);
    // Each box's top is 30 twips above its caption's, which centres the 255-twip caption on the
    // 315-twip box.
    Text1 = passwordBox(this, "Text1", "Enter Old Password", 270);
    Label2 = place(new QLabel(QStringLiteral("New Password"), this), "Label2", 240, 720, 1695, 255);
    Text2 = passwordBox(this, "Text2", "New Password", 690);
    Label3 = place(new QLabel(QStringLiteral("Confirm Password"), this), "Label3", 240, 1140, 1695, 255);
    Text3 = passwordBox(this, "Text3", "Confirm Password", 1110);

    Picture1 = place(new QFrame(this), "Picture1", 0, 2850 - 660, 4935, 660);
    Picture1->setAutoFillBackground(true);
    Command1 = place(new QPushButton(QStringLiteral("&Change"), Picture1), "Command1", 1560, 160, 1455, 375);
    Command2 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command2", 3240, 160, 1455, 375);

    lbl1 = place(new QLabel(QStringLiteral("The password has been changed."), this), "lbl1", 0, 0, 0, 0);
    lbl2 = place(new QLabel(QStringLiteral("The new password and its confirmation differ."), this), "lbl2", 0, 0, 0, 0);
    lbl1->hide();
    lbl2->hide();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command2, &QPushButton::click);
    // Enter in the confirmation box acts as the Change button.
    connect(Text3, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmPChange::Form_Load()
{
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::openMainConnection();
}

void frmPChange::Command1_Click()
{
    QString error;
    QString text;
    using C = pv::users::PasswordChange;
    // The dialog compares nothing itself: the old-password test and the new/confirm comparison are
    // changePassword's, and each comes back as its result.
    switch (pv::users::changePassword(pv::session().curUserAutokey, Text1->text(), Text2->text(), Text3->text(),
                                      &error)) {
    case C::Changed: text = lbl1->text(); break;
    case C::WrongOldPassword: text = QStringLiteral("Wrong Old Password                   "); break;
    case C::Mismatch: text = lbl2->text(); break;
    // On Failed the store's own error text is shown.
    case C::Failed: text = error; break;
    }
    tell(text, this);
}

void frmPChange::Command2_Click()
{
    close();
}
