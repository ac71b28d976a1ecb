/*
 * Lets the user pick a date format string and stores it in two places: the program setting dFormat
 * and the orient column of the selected account's first tblBankSettings row. Form_Load fills the
 * editable combo from that row. Change writes both places and then closes; a failed write shows
 * lbl1 and leaves the window open.
 */
#include "shell/frmDate.h"

#include <QLineEdit>

#include "core/cancelbutton.h"
#include "core/lang.h"
#include "core/selectedaccount.h"
#include "core/session.h"
#include "core/theme.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/settings.h"

using pv::twipsRect;

namespace {

// Rows come in key order, so both reading and writing use the account's row with the lowest
// BSAutokey.
const char* const orientQuery = "SELECT BSAutokey, orient FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey";

} // namespace

frmDate::frmDate() : pv::Window(QStringLiteral("frmDate"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Change Date Format"));
    setFixedSize(twipsRect(0, 0, 5310, 960).size());

    Label10 = new QLabel(QStringLiteral("Date Format"), this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setGeometry(twipsRect(120, 150, 1215, 255));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // The box is editable, but typed text is not added as an item. Whatever format is typed is
    // what Change stores.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItems({QStringLiteral("MM-dd-yyyy"), QStringLiteral("dd-MMM-yyyy"), QStringLiteral("dd-MM-yyyy")});
    Combo1->setCurrentText(QStringLiteral("dd-MM-yyyy"));
    Combo1->setGeometry(twipsRect(1380, 120, 2295, 315));

    Command1 = new QPushButton(QStringLiteral("Change"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(3840, 90, 1335, 375));

    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Placed left of the window's edge so it is never seen. It serves as the cancel button
    // registered below, and it closes the window.
    Command2->setGeometry(twipsRect(-2400, 120, 1095, 375));

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setGeometry(twipsRect(0, 600, 5310, 360));

    // The message in the chosen language; the built-in text stands when no
    // language file gives one.
    lbl1 = new QLabel(QStringLiteral("The date format could not be stored."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->hide();

    connect(Command1, &QPushButton::clicked, this, &frmDate::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDate::Command2_Click);
    pv::setCancelButton(this, Command2);
}

void frmDate::Form_Load()
{
    pv::centreOnScreen(this);
    const pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, s.curTheme);
    const qint64 account = pv::selectedAccountKey();
    // Key 0 means no account is selected: the message shows and the combo keeps dd-MM-yyyy.
    if (account == 0) {
        pv::dlg::msgBox(QStringLiteral("First Select a bank and try again"));
        return;
    }
    pv::db::RecordSet rs(pv::db::mainCon());
    // An account with no settings row also keeps the default format.
    if (rs.open(QString::fromLatin1(orientQuery), {account}) && !rs.eof())
        Combo1->setCurrentText(rs.text(QStringLiteral("orient")));
}

void frmDate::Form_Activate()
{
    QPalette p = Command1->palette();
    // Gives the Change button the window's background colour, taken again each time the window is
    // activated.
    p.setColor(QPalette::Button, palette().color(backgroundRole()));
    Command1->setPalette(p);
}

void frmDate::Command1_Click()
{
    const QString format = Combo1->currentText();
    auto failed = [this] { pv::dlg::msgBox(lbl1->text()); };
    // The setting is stored first, so if that fails the account row is left unchanged.
    if (!pv::settings::saveSetting(QStringLiteral("Quelvar"), QStringLiteral("Settings"), QStringLiteral("dFormat"), format))
        return failed();
    const qint64 account = pv::selectedAccountKey();
    // With no account selected, only the setting is stored.
    if (account != 0) {
        pv::db::RecordSet rs(pv::db::mainCon());
        if (!rs.open(QString::fromLatin1(orientQuery), {account}))
            return failed();
        // An account with no row is not an error: nothing is written and the window still closes.
        if (!rs.eof() && !rs.updateCurrent(QStringLiteral("tblBankSettings"), QStringLiteral("BSAutokey"),
                                           {{QStringLiteral("orient"), format}}))
            return failed();
    }
    close();
}

void frmDate::Command2_Click()
{
    close();
}
