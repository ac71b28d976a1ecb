/*
 * Runs the "User List" window, where the logged-in company's users are listed and added, edited or
 * removed through pv::users. Edit puts the selected user into the boxes, keeps his key as text in
 * the hidden lblRef and sets editing_, so the Add button then updates that key under the caption
 * held in lbl6. Delete acts on the row selected in the list and turns each refusal from removeUser
 * into the text of one of the hidden labels. Form_Load has to run before any click, because it
 * stores the Add caption that addMode puts back later.
 */
#include "masterdata/frmUser.h"

#include <QShortcut>

#include "core/lang.h"
#include "core/rights.h"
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
using pv::rights::Command;

// Builds a zero-sized hidden label that serves only to carry text, which the window later reads
// back as a message or a caption.
QLabel* hiddenLabel(QWidget* parent, const char* name, const char* text)
{
    auto* l = place(new QLabel(QString::fromLatin1(text), parent), name, 0, 0, 0, 0);
    l->hide();
    return l;
}

} // namespace

frmUser::frmUser() : Window(QStringLiteral("frmUser"))
{
    setWindowTitle(QStringLiteral("User List"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pv::twipsToPx(6735), pv::twipsToPx(4260));
    setFont(pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Label1 = place(new QLabel(QStringLiteral("User Name"), this), "Label1", 240, 300, 1215, 255);
    Text1 = place(new QLineEdit(this), "Text1", 1560, 270, 2055, 315);
    Text1->setToolTip(QStringLiteral("User Name"));
    Label2 = place(new QLabel(QStringLiteral("Password"), this), "Label2", 240, 720, 1215, 255);
    Text2 = place(new QLineEdit(this), "Text2", 1560, 690, 2055, 315);
    Text2->setEchoMode(QLineEdit::Password);
    Text2->setToolTip(QStringLiteral("Password"));
    Label3 = place(new QLabel(QStringLiteral("User Type"), this), "Label3", 240, 1140, 1215, 255);
    Combo1 = place(new QComboBox(this), "Combo1", 1560, 1110, 2055, 315);
    Combo1->addItems(pv::users::userTypes());
    // No user type is chosen at first, so Command1_Click refuses to save until the administrator
    // picks one.
    Combo1->setCurrentIndex(-1);
    Combo1->setToolTip(QStringLiteral("User Type"));
    lstUser = place(new QListWidget(this), "lstUser", 3840, 270, 2655, 2775);
    lstUser->setToolTip(QStringLiteral("User List"));
    Command4 = place(new QPushButton(QStringLiteral("&Edit"), this), "Command4", 1560, 1620, 1455, 375);

    // Laid out as a strip along the bottom: 4260 - 660 = 3600, so the strip's 660 height ends
    // exactly at the window's 4260 height.
    Picture1 = place(new QFrame(this), "Picture1", 0, 4260 - 660, 6735, 660);
    Picture1->setAutoFillBackground(true);
    Command1 = place(new QPushButton(QStringLiteral("&Add"), Picture1), "Command1", 1560, 160, 1455, 375);
    Command3 = place(new QPushButton(QStringLiteral("&Delete"), Picture1), "Command3", 3240, 160, 1455, 375);
    Command2 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command2", 4920, 160, 1455, 375);

    // Holds the key of the user that Edit loaded, as decimal text; Command1_Click and
    // Command3_Click read it back as a number.
    lblRef = hiddenLabel(this, "lblRef", "");
    lbl1 = hiddenLabel(this, "lbl1", "Cheques were written by this user; the user cannot be removed.");
    lbl2 = hiddenLabel(this, "lbl2", "The company's last user cannot be removed.");
    lbl3 = hiddenLabel(this, "lbl3", "A user of this name exists already.");
    lbl4 = hiddenLabel(this, "lbl4", "You cannot remove the user you are logged in as.");
    lbl5 = hiddenLabel(this, "lbl5", "The company's last administrator cannot be removed.");
    // The caption Command1 takes while a user is being edited, set by updateMode.
    lbl6 = hiddenLabel(this, "lbl6", "&Update");
    chkActive = place(new QCheckBox(QStringLiteral("Active"), this), "chkActive", 0, 0, 0, 0);
    chkActive->setChecked(true);
    chkActive->hide();

    // Escape clicks Close, so the window closes the same way as with the button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command2, &QPushButton::click);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void frmUser::Form_Load()
{
    pv::centreOnScreen(this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::openMainConnection();
    // Stored after applyLanguage, so addMode puts back the caption as it appears on screen, not
    // the one the constructor set.
    addCaption_ = Command1->text();
    // Only an administrator sees the company's users.
    if (pv::rights::allows(Command::AddUser, pv::session().curUserType))
        getusers();
}

void frmUser::addMode()
{
    // Clearing the key leaves no earlier user for a later Update to reach.
    editing_ = false;
    lblRef->clear();
    Command1->setText(addCaption_);
}

void frmUser::updateMode()
{
    editing_ = true;
    Command1->setText(lbl6->text());
}

void frmUser::getusers()
{
    // Each row keeps the user's key under Qt::UserRole, so Edit and Delete work by key and not by
    // the name shown. When the read fails, the message appears and the list stays as listUsers
    // returned it.
    lstUser->clear();
    QString error;
    const auto users = pv::users::listUsers(pv::session().curCompAutokey, &error);
    if (!error.isEmpty())
        tell(error, this);
    for (const auto& u : users) {
        auto* item = new QListWidgetItem(u.name, lstUser);
        item->setData(Qt::UserRole, u.key);
    }
}

// Leaves the type and the stored key alone; addMode is what resets the key.
void frmUser::clear()
{
    Text1->clear();
    Text2->clear();
}

void frmUser::Command1_Click()
{
    if (!pv::rights::check(Command::AddUser, this))
        return;
    // An empty password is not checked here; addUser refuses it and its text is shown through the
    // !done branch.
    if (Combo1->currentText().isEmpty() || Text1->text().isEmpty()) {
        tell(QStringLiteral("Enter all Details                "), this);
        return;
    }
    const qint64 company = pv::session().curCompAutokey;
    // The user being edited may keep his own name.
    const qint64 key = editing() ? lblRef->text().toLongLong() : 0;
    QString error;
    const bool free = pv::users::nameFree(Text1->text(), company, key, &error);
    // A read that failed shows the database's message; a name in use shows lbl3's text, with
    // nothing written in either case.
    if (!error.isEmpty() || !free) {
        tell(error.isEmpty() ? lbl3->text() : error, this);
        return;
    }
    bool done = false;
    if (!editing()) {
        done = pv::users::addUser(company, Text1->text(), Text2->text(), Combo1->currentText(), &error).has_value();
    } else {
        // An empty password box keeps the stored password.
        const auto password = Text2->text().isEmpty() ? std::nullopt : std::optional(Text2->text());
        bool found = false;
        done = pv::users::updateUser(key, company, Text1->text(), password, Combo1->currentText(), &found, &error);
        // The window returns to add mode only when the user was found and rewritten. If he is
        // gone, the list is reloaded and the boxes cleared while the window stays in update mode.
        if (done && found)
            addMode();
    }
    if (!done) {
        tell(error, this);
        return;
    }
    // Only after a successful save are the list reloaded and the boxes emptied; after a failure
    // the boxes keep their text so it can be corrected.
    getusers();
    clear();
}

void frmUser::Command4_Click()
{
    if (!pv::rights::check(Command::AddUser, this))
        return;
    const QListWidgetItem* item = lstUser->currentItem();
    // A list can have a current item that is not selected; only a selected row counts.
    if (!item || !item->isSelected())
        return;
    // A read that failed is said; the boxes keep what they held (never an
    // empty user put up for an Update).
    QString failed;
    const auto user =
        pv::users::loadUser(item->data(Qt::UserRole).toLongLong(), pv::session().curCompAutokey, &failed);
    if (!failed.isEmpty()) {
        tell(failed, this);
        return;
    }
    // A user not in this company, or one removed in the meantime, loads nothing and the boxes stay
    // as they were.
    if (!user)
        return;
    lblRef->setText(QString::number(user->key));
    Text1->setText(user->name);
    Text2->clear();   // the stored password is never shown; left empty it stays
    // findText gives -1 for a stored type that is not in userTypes(), which leaves the combo empty
    // so that an Update is refused until a type is picked.
    Combo1->setCurrentIndex(Combo1->findText(user->type));
    updateMode();
}

void frmUser::Command3_Click()
{
    if (!pv::rights::check(Command::AddUser, this))
        return;
    // A quick refusal based on the list as last loaded; removeUser checks the same rule again
    // inside its transaction.
    if (lstUser->count() < 2) {
        tell(lbl2->text(), this);
        return;
    }
    // The user selected in the list, whoever "&Edit" loaded before; the
    // question names him.
    const QListWidgetItem* item = lstUser->currentItem();
    if (!item || !item->isSelected())
        return;
    const qint64 key = item->data(Qt::UserRole).toLongLong();
    if (key == 0)
        return;
    if (pv::dlg::msgBox(QStringLiteral("Do you want to Remove the Selected User") + QStringLiteral("\n\n") + item->text(),
                        pv::dlg::Buttons::YesNo, {}, pv::dlg::Icon::Question, this)
        != pv::dlg::Answer::Yes)
        return;
    QString error;
    using R = pv::users::Removal;
    // Each outcome of the removal maps to one message label; only Removed and NotFound change the
    // list.
    switch (pv::users::removeUser(key, pv::session().curCompAutokey, pv::session().curUserAutokey, &error)) {
    case R::Removed:
        // When the removed user is the one Edit loaded, the window drops back to add mode so that
        // an Update cannot aim at a key that no longer exists.
        if (lblRef->text() == QString::number(key)) {
            addMode();
            clear();
        }
        getusers();
        return;
    // The row was out of date, so the list is reloaded and shows nothing else.
    case R::NotFound:
        getusers();
        return;
    case R::LastUser: tell(lbl2->text(), this); return;
    case R::Self: tell(lbl4->text(), this); return;
    case R::LastAdmin: tell(lbl5->text(), this); return;
    case R::HasCheques: tell(lbl1->text(), this); return;
    case R::Failed: tell(error, this); return;
    }
}

void frmUser::Command2_Click()
{
    close();
}
