#include "shell/frmlogin.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include "core/config.h"
#include "core/lang.h"
#include "core/product.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "data/login.h"
#include "data/probes.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/settings.h"
#include "shell/frmsplash.h"
#include "shell/startup.h"

namespace pv {

namespace {

const QString app = QStringLiteral("Quelvar");

template <class T>
T* make(QWidget* parent, const QString& name, double left, double top, double width, double height)
{
    T* c = new T(parent);
    c->setObjectName(name);
    c->setGeometry(twipsRect(left, top, width, height));
    return c;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                  double width)
{
    auto* l = make<QLabel>(parent, name, left, top, width, 255);
    l->setText(caption);
    return l;
}

// A sorted list box keeps its entries in alphabetical order without regard to case.
void addSorted(QComboBox* box, const QString& text)
{
    int at = 0;
    while (at < box->count() && box->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, text);
}

} // namespace

frmLogin::frmLogin() : Window(QStringLiteral("frmLogin"))
{
    setWindowTitle(QStringLiteral(" Login Here."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPx(6795), twipsToPx(3420));
    setFont(fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25));

    Frame1 = make<QGroupBox>(this, QStringLiteral("Frame1"), 1560, 120, 5175, 615);
    Frame1->setTitle(QStringLiteral("Enter Company Code"));
    Label1[0] = makeLabel(Frame1, QStringLiteral("Label1"), QStringLiteral("Company Code"), 120, 240, 2200);
    cmbLst = make<QComboBox>(Frame1, QStringLiteral("cmbLst"), 2400, 240, 2655, 315);
    cmbLst->setEditable(true);
    cmbLst->setInsertPolicy(QComboBox::NoInsert);

    Frame2 = make<QGroupBox>(this, QStringLiteral("Frame2"), 1560, 800, 5175, 1335);
    Frame2->setTitle(QStringLiteral("Username && Password"));
    Label1[1] = makeLabel(Frame2, QStringLiteral("Label1"), QStringLiteral("Username"), 120, 240, 2200);
    Text1 = make<QLineEdit>(Frame2, QStringLiteral("Text1"), 2400, 240, 2655, 285);
    Text1->setEnabled(false);
    Label2 = makeLabel(Frame2, QStringLiteral("Label2"), QStringLiteral("Password"), 120, 600, 2200);
    Text2 = make<QLineEdit>(Frame2, QStringLiteral("Text2"), 2400, 600, 2655, 285);
    Text2->setEnabled(false);
    Text2->setEchoMode(QLineEdit::Password);
    Check1 = make<QCheckBox>(Frame2, QStringLiteral("Check1"), 120, 960, 2475, 195);
    Check1->setText(QStringLiteral("Remember Login"));
    Check1->setLayoutDirection(Qt::RightToLeft);   // the box to the right of its caption

    Label1[2] = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Select Language"), 1680, 2280, 2200);
    for (int i = 0; i < 3; ++i)
        setControlIndex(Label1[i], i);
    cboLanguage = make<QComboBox>(this, QStringLiteral("cboLanguage"), 3960, 2160, 2115, 345);
    cboLanguage->setFont(fonts::makeFont(QStringLiteral("Arial Narrow"), 8.25));

    Image2 = make<QLabel>(this, QStringLiteral("Image2"), 0, 240, 1500, 1485);
    Image2->setPixmap(QPixmap(QDir(programFolder()).filePath(QStringLiteral("Pictures/login.png"))));
    Image2->setScaledContents(true);

    Picture1 = make<QFrame>(this, QStringLiteral("Picture1"), 0, 2805, 6795, 615);
    Command1 = make<QPushButton>(Picture1, QStringLiteral("Command1"), 3360, 160, 1455, 375);
    Command1->setText(QStringLiteral("&Login"));
    Command2 = make<QPushButton>(Picture1, QStringLiteral("Command2"), 4920, 160, 1455, 375);
    Command2->setText(QStringLiteral("&Exit"));
    Image1 = make<QFrame>(Picture1, QStringLiteral("Image1"), 0, 0, 11040, 105);
    Image1->setFrameShape(QFrame::HLine);
    Label3 = make<QLabel>(Picture1, QStringLiteral("Label3"), 240, 240, 0, 0);
    QFont link = fonts::makeFont(QStringLiteral("Tahoma"), 6.75);
    link.setUnderline(true);
    Label3->setFont(link);
    QPalette white = Label3->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label3->setPalette(white);
    Label3->setText(productWebAddress());
    Label3->adjustSize();
    Label3->setMouseTracking(true);
    Picture1->setMouseTracking(true);
    Label3->installEventFilter(this);
    Picture1->installEventFilter(this);

    // Hidden labels holding the messages in the chosen language; the
    // built-in texts stand when no language file gives one.
    lbl1 = make<QLabel>(this, QStringLiteral("lbl1"), 0, 0, 0, 0);
    lbl1->setText(QStringLiteral("The user name or password is not correct for this company."));
    lbl1->hide();
    lbl2 = make<QLabel>(this, QStringLiteral("lbl2"), 0, 0, 0, 0);
    lbl2->setText(QStringLiteral("Do you want to exit the program?"));
    lbl2->hide();
    const auto hiddenLabel = [this](const char* name, const char* text) {
        QLabel* l = make<QLabel>(this, QString::fromLatin1(name), 0, 0, 0, 0);
        l->setText(QString::fromLatin1(text));
        l->hide();
        return l;
    };
    lbl3 = hiddenLabel("lbl3", "This user has no password yet. Choose a password:");
    lbl4 = hiddenLabel("lbl4", "Type the new password again:");
    lbl5 = hiddenLabel("lbl5", "The new password and its confirmation differ.");
    lbl6 = hiddenLabel("lbl6", "A password cannot be empty.");
    lbl7 = hiddenLabel("lbl7", "The database can be read now and its companies are listed. Choose the company, type "
                               "the user name and password, and press Login.");

    connect(cboLanguage, &QComboBox::currentIndexChanged, this, [this] { cboLanguage_Click(); });
    connect(cmbLst, &QComboBox::editTextChanged, this, [this] { cmbLst_Change(); });
    connect(cmbLst, &QComboBox::activated, this, [this] { cmbLst_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Text1, &QLineEdit::returnPressed, this, [this] { Text2->setFocus(); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });

    Form_Initialize();
}

void frmLogin::Form_Initialize()
{
    openMainConnection();
    probes::checkStatus();
}

void frmLogin::Form_Load()
{
    SessionState& s = session();
    s.uiLanguage = settings::getSetting(app, QStringLiteral("Lng"), QStringLiteral("langName"),
                                        QStringLiteral("English"));
    if (!loadLanguageList(*this, *cboLanguage)) {
        dlg::msgBox(QStringLiteral("Couldn't find any language file. Using English."), dlg::Buttons::Ok,
                    QStringLiteral(" Login Here."), dlg::Icon::Information, this);
        cboLanguage->hide();
    }
    QCoreApplication::processEvents();
    bool numeric = false;
    const int index = settings::getSetting(app, QStringLiteral("Lng"), QStringLiteral("index"), QStringLiteral("1"))
                          .toInt(&numeric);
    if (numeric && index >= 0 && index < cboLanguage->count()) {
        cboLanguage->setCurrentIndex(index);
    } else if (cboLanguage->count() > 0) {
        // The remembered entry is gone (a file was removed or skipped as
        // bad): the language of the same name, else the first file found.
        cboLanguage->setCurrentIndex(std::max(0, cboLanguage->findText(s.uiLanguage, Qt::MatchFixedString)));
    }

    const bool opened = openMainConnection();
    Check1->setChecked(settings::getSetting(app, QStringLiteral("Login"), QStringLiteral("rem"), QStringLiteral("1")) ==
                       QLatin1String("1"));
    QString unreadable;
    const QString password = login::rememberedPassword(&unreadable);
    if (!unreadable.isEmpty())
        dlg::msgBox(unreadable, dlg::Buttons::Ok, QStringLiteral(" Login Here."), dlg::Icon::Exclamation, this);
    if (Check1->isChecked()) {
        Text1->setText(settings::getSetting(app, QStringLiteral("Login"), QStringLiteral("user"), QStringLiteral("admin")));
        Text2->setText(password);
    }
    // A connection that opened does not make the list read: a company
    // table another session keeps locked fails the list alone.
    companiesRead_ = opened && addcomp();
    cmbLst->setEditText(settings::getSetting(app, QStringLiteral("Settings"), QStringLiteral("loginBank"),
                                             QStringLiteral("Default Company")));
    s.curTheme = settings::getSetting(app, QStringLiteral("Settings"), QStringLiteral("theme"), QStringLiteral("Olive"));
    applyTheme(*this, Picture1, s.curTheme);
    Label3->adjustSize();   // the theme's font name changes the link's width

    move(screen()->availableGeometry().center() - rect().center());
}

void frmLogin::Form_Activate()
{
    // Closing a message box activates its owner again: the activation that
    // follows this handler's own failure message must not show it anew.
    if (activating_)
        return;
    if (skipActivation_) {
        skipActivation_ = false;
        return;
    }
    activating_ = true;
    applyLanguage(cboLanguage->currentIndex(), *this);
    openImageDb();
    skipActivation_ = !db::imgCon().isOpen();
    activating_ = false;
}

void frmLogin::Form_Unload(bool& cancel)
{
    (void)cancel;
    startup::endProgram();
}

bool frmLogin::addcomp()
{
    // Adding must not choose an entry: the remembered company is set as text.
    const QSignalBlocker quiet(cmbLst);
    const QString text = cmbLst->currentText();
    // A company table another desktop or program keeps locked (a server's
    // table taken whole) is said; the window shows all the same.
    QString busy;
    bool read = false;
    for (const QString& name : login::activeCompanies(&busy, &read))
        addSorted(cmbLst, name);
    if (!busy.isEmpty())
        dlg::msgBox(busy, dlg::Buttons::Ok, {}, dlg::Icon::Critical, this);
    else if (!read && db::mainCon().isOpen() && !busySaidOnce())
        dlg::msgBox(QStringLiteral("The companies could not be listed. ") + db::mainCon().lastErrorInWords(),
                    dlg::Buttons::Ok, {}, dlg::Icon::Critical, this);
    cmbLst->setCurrentIndex(-1);
    cmbLst->setEditText(text);
    return read;
}

bool frmLogin::readCompanies()
{
    if (!openMainConnection())
        return false;
    {
        const QSignalBlocker quiet(cmbLst);
        const QString text = cmbLst->currentText();
        cmbLst->clear();
        cmbLst->setEditText(text);
    }
    companiesRead_ = addcomp();
    if (companiesRead_)
        lookUpCompany(false);
    return companiesRead_;
}

void frmLogin::cboLanguage_Click()
{
    const int index = cboLanguage->currentIndex();
    if (index < 0)
        return;
    SessionState& s = session();
    s.uiLanguageIndex = index;
    s.uiLanguage = cboLanguage->currentText();
    settings::saveSetting(app, QStringLiteral("Lng"), QStringLiteral("index"), QString::number(index));
    settings::saveSetting(app, QStringLiteral("Lng"), QStringLiteral("langName"), s.uiLanguage);
    useToolkitTexts(s.uiLanguage);
    applyLanguage(index, *this);
}

void frmLogin::cmbLst_Change()
{
    lookUpCompany(false);
}

void frmLogin::cmbLst_Click()
{
    // The toolkit reports a typed name that equals an entry as chosen when
    // the focus leaves the box, too: the focus then stays where the user put
    // it (a click into the password box stays there). A pick in the box
    // moves it on to the user name.
    const QWidget* focus = QApplication::focusWidget();
    lookUpCompany(!focus || focus == cmbLst || cmbLst->isAncestorOf(focus));
}

void frmLogin::lookUpCompany(bool picked)
{
    const QString text = cmbLst->currentText();
    if (text.isEmpty())
        return;
    // Until the list is read (a lock let go while the start said it, or
    // kept) nothing typed is taken and nothing is looked up: Login reads
    // the list first.
    const std::optional<qint64> key = companiesRead_ ? login::companyKey(text) : std::nullopt;
    Text1->setEnabled(key.has_value());
    Text2->setEnabled(key.has_value());
    if (!key)
        return;
    settings::saveSetting(app, QStringLiteral("Settings"), QStringLiteral("loginBank"), text);
    if (picked)
        Text1->setFocus();
    session().curCompAutokey = *key;
}

void frmLogin::Command1_Click()
{
    // The database could not be read as this window was made: no company
    // was found and nothing could be typed. Read again; what is wrong with
    // the database, if it still cannot be read, the opening says.
    if (!companiesRead_) {
        if (readCompanies()) {
            dlg::msgBox(lbl7->text(), dlg::Buttons::Ok, {}, dlg::Icon::Information, this);
            if (Text1->isEnabled())
                Text1->setFocus();
            else
                cmbLst->setFocus();
        } else if (!mainConnectionFailureSaid() && !db::mainCon().isOpen()) {
            // (A list that could not be read is said by addcomp.)
            dlg::msgBox(QStringLiteral("The login cannot be checked: ") + db::mainCon().lastErrorInWords(),
                        dlg::Buttons::Ok, {}, dlg::Icon::Critical, this);
        }
        return;
    }
    // Only a login that succeeds is remembered; unticking forgets at once.
    if (!Check1->isChecked()) {
        const QString notForgotten = login::rememberLogin(false, Text1->text(), Text2->text());
        if (!notForgotten.isEmpty())
            dlg::msgBox(notForgotten, dlg::Buttons::Ok, QStringLiteral(" Login Here."), dlg::Icon::Exclamation, this);
    }
    const login::Lookup found = login::findUser(Text1->text(), Text2->text(), session().curCompAutokey);
    if (!found.error.isEmpty()) {
        dlg::msgBox(QStringLiteral("The login cannot be checked: ") + found.error, dlg::Buttons::Ok, {},
                    dlg::Icon::Critical, this);
        return;
    }
    if (!found.user) {
        // A company without a user is no wrong password: nobody can log in to it.
        dlg::msgBox(found.noUsers ? login::noUserText(cmbLst->currentText()) : lbl1->text(), dlg::Buttons::Ok, {},
                    dlg::Icon::None, this);
        return;
    }
    // A user whose password is empty chooses one before anything opens.
    if (Text2->text().isEmpty() && !chooseFirstPassword(found.user->key))
        return;
    if (Check1->isChecked()) {
        const QString notRemembered = login::rememberLogin(true, Text1->text(), Text2->text());
        if (!notRemembered.isEmpty())
            dlg::msgBox(notRemembered, dlg::Buttons::Ok, QStringLiteral(" Login Here."), dlg::Icon::Exclamation, this);
    }
    hide();
    SessionState& s = session();
    s.curUserType = found.user->type;
    s.curUserName = found.user->name;
    s.curUserAutokey = found.user->key;
    form<frmSplash>().showModeless();
}

bool frmLogin::chooseFirstPassword(qint64 userKey)
{
    for (;;) {
        const std::optional<QString> chosen = dlg::secretBox(lbl3->text(), windowTitle(), this);
        if (!chosen)
            return false;
        if (chosen->isEmpty()) {
            dlg::msgBox(lbl6->text(), dlg::Buttons::Ok, {}, dlg::Icon::None, this);
            continue;
        }
        const std::optional<QString> again = dlg::secretBox(lbl4->text(), windowTitle(), this);
        if (!again)
            return false;
        if (*again != *chosen) {
            dlg::msgBox(lbl5->text(), dlg::Buttons::Ok, {}, dlg::Icon::None, this);
            continue;
        }
        QString error;
        if (!login::storePassword(userKey, *chosen, &error)) {
            dlg::msgBox(error, dlg::Buttons::Ok, {}, dlg::Icon::Critical, this);
            return false;
        }
        // A remembered login remembers the password now in force.
        Text2->setText(*chosen);
        return true;
    }
}

void frmLogin::Command2_Click()
{
    if (dlg::msgBox(lbl2->text(), dlg::Buttons::YesNo, {}, dlg::Icon::None, this) == dlg::Answer::Yes)
        startup::endProgram();
}

void frmLogin::Label3_Click()
{
    getURL(productWebAddress(), this);
}

void frmLogin::setLinkBold(bool bold)
{
    if (Label3->font().bold() == bold)
        return;
    QFont f = Label3->font();
    f.setBold(bold);
    Label3->setFont(f);
    Label3->adjustSize();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Label3 && e->type() == QEvent::MouseMove) {
        setLinkBold(true);
        return true;   // a move over the link is not a move over the strip beneath it
    }
    if (watched == Picture1 && e->type() == QEvent::MouseMove)
        setLinkBold(false);
    else if (watched == Label3 && e->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        Label3_Click();
    return Window::eventFilter(watched, e);
}

void frmLogin::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        Command2->click();
        return;
    }
    Window::keyPressEvent(e);
}

} // namespace pv
