/*
 * Builds and runs the header strip, a frameless white tool window laid out in fixed twips whose
 * combo boxes and check boxes write their choices to setting keys and to the session. Form_Load
 * reads the stored amount language and Russian currency word, and Form_Activate reads the two
 * Arabic flags and restores the session's language. The handlers write each change back, and some
 * chain: the language handlers set the Arabic check boxes, whose toggled signals then store them.
 * The event filter sends clicks on the strip to the cheque window's menu or exit command, and
 * Form_Resize keeps the strip's parts fitted to its width.
 */
#include "chequewindow/frmFoil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "chequewindow/frmMain.h"
#include "chequewindow/pictures.h"
#include "chequewindow/settingkeys.h"
#include "chequewindow/twipsgeometry.h"
#include "core/lang.h"
#include "core/session.h"
#include "platform/fonts.h"
#include "platform/typednumber.h"

using pv::cheque::setTwips;
namespace keys = pv::cheque::keys;

namespace {

// Each control is created as a child of `parent`, so the strip owns it, and gets its object name
// and its font here rather than from the window.
template <class T>
T* make(QWidget* parent, const char* name, const QFont& font)
{
    T* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    w->setFont(font);
    return w;
}

// An invalid background colour (the default) changes only the text colour, so the label stays
// unfilled and shows what lies behind it; a valid one turns on filling so the colour is painted.
void setColours(QWidget* w, const QColor& text, const QColor& background = QColor())
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    if (background.isValid()) {
        p.setColor(QPalette::Window, background);
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

} // namespace

frmFoil::frmFoil() : Window(QStringLiteral("frmFoil"))
{
    setWindowFlags(Qt::Window | Qt::Tool | Qt::FramelessWindowHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    // 10285 twips is also the width given to the title and the rule below; Form_Resize later
    // stretches them to whatever width the strip really gets.
    setTwips(this, 0, 0, 10285, 1200);

    const QColor dark(0x40, 0x40, 0x40);
    const QFont title = pv::fonts::makeFont(QStringLiteral("Times New Roman"), 15.75, true);
    const QFont small = pv::fonts::makeFont(QStringLiteral("Tahoma"), 6.75, true);
    const QFont standard = pv::fonts::makeFont(QStringLiteral("MS Sans Serif"), 8.25);

    Shape1 = make<QFrame>(this, "Shape1", standard);
    Shape1->setFrameShape(QFrame::Box);
    // rect() is the size set just above; Form_Resize keeps the frame matching later sizes.
    Shape1->setGeometry(rect());
    Label1 = make<QLabel>(this, "Label1", title);
    setColours(Label1, dark, palette().color(QPalette::Button));
    setTwips(Label1, 0, 0, 10285, 360);
    Label3 = make<QLabel>(this, "Label3", title);
    setColours(Label3, Qt::white);
    Label3->setAttribute(Qt::WA_TransparentForMouseEvents);   // clicks reach the title below
    // Only a place is given: 45 twips right of and 15 above the title's origin, so the white copy
    // offsets the dark title.
    setTwips(Label3, 45, -15);
    Label4 = make<QLabel>(this, "Label4", standard);
    setColours(Label4, dark, dark);
    setTwips(Label4, 0, 340, 10285, 50);
    lblTot = make<QLabel>(this, "lblTot", pv::fonts::makeFont(QStringLiteral("Arial"), 8.25, true));
    setTwips(lblTot, 0, 360, 5655, 255);
    Label7 = make<QLabel>(this, "Label7", standard);
    Label7->setText(QStringLiteral("Amount Lang"));
    setTwips(Label7, 120, 720, 1140, 255);
    cmbALang = make<QComboBox>(this, "cmbALang", standard);
    cmbALang->setEditable(true);
    // Typed text is never added to the list, but editing still fires editTextChanged and so
    // cmbALang_Change.
    cmbALang->setInsertPolicy(QComboBox::NoInsert);
    cmbALang->addItems({QStringLiteral("Arabic"), QStringLiteral("English"), QStringLiteral("French"),
                        QStringLiteral("German"), QStringLiteral("Portuguese"), QStringLiteral("Russian"),
                        QStringLiteral("Spanish")});
    cmbALang->setCurrentText(QStringLiteral("English"));
    setTwips(cmbALang, 1320, 600, 1215, 315);
    cmbRuss = make<QComboBox>(this, "cmbRuss", standard);
    cmbRuss->setEditable(true);
    cmbRuss->setInsertPolicy(QComboBox::NoInsert);
    cmbRuss->addItems({QStringLiteral("руб"), QStringLiteral("дол"), QStringLiteral("евр"), QStringLiteral("грив")});
    setTwips(cmbRuss, 5400, 480, 975, 315);
    cmbRuss->hide();   // shown while the language is Russian
    Image1 = make<QLabel>(this, "Image1", standard);
    Image1->setPixmap(pv::cheque::stripDecoration());
    // Placed 2000 twips left of the right edge, the same offset Form_Resize keeps.
    setTwips(Image1, 10285 - 2000, 600, 1875, 435);

    chkArab = make<QCheckBox>(this, "chkArab", small);
    chkArab->setText(QStringLiteral("Move Payee Right "));
    chkArab->setEnabled(false);
    setTwips(chkArab, 2760, 660, 1935, 255);
    chkArab1 = make<QCheckBox>(this, "chkArab1", small);
    chkArab1->setText(QStringLiteral("Arabic Words"));
    setTwips(chkArab1, 2760, 900, 1935, 255);
    Label6 = make<QLabel>(this, "Label6", standard);
    Label6->setText(QStringLiteral("No. Prints"));
    setTwips(Label6, 6600, 660, 855, 255);
    txtNo = make<QLineEdit>(this, "txtNo", standard);
    txtNo->setAlignment(Qt::AlignCenter);
    txtNo->setText(QStringLiteral("1"));
    setTwips(txtNo, 7500, 600, 495, 315);
    Label5 = make<QLabel>(this, "Label5", standard);
    Label5->setText(QStringLiteral("Prefix"));
    setTwips(Label5, 4800, 900, 495, 255);
    cmbCivil = make<QComboBox>(this, "cmbCivil", standard);
    cmbCivil->setEditable(true);
    cmbCivil->setInsertPolicy(QComboBox::NoInsert);
    cmbCivil->addItems({QString(), QStringLiteral("Mr"), QStringLiteral("Mrs"), QStringLiteral("Miss"),
                        QStringLiteral("M/S")});
    setTwips(cmbCivil, 5400, 840, 975, 315);
    Label2 = make<QLabel>(this, "Label2", pv::fonts::makeFont(QStringLiteral("Arial"), 11.25));
    Label2->setText(QStringLiteral("X"));
    setColours(Label2, QColor(0xC0, 0xC0, 0xC0));
    // Sized to its text so Form_Resize can right-align it by its own width.
    Label2->adjustSize();
    // Nothing ever shows these.
    for (QWidget* w : std::initializer_list<QWidget*>{chkArab, chkArab1, txtNo, Label6, cmbCivil, Label5, Label2})
        w->hide();

    // The labels show account names, totals and language captions as they
    // are: text that looks like markup is not drawn as markup.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);

    // Raised above every sibling made after it, so no later control covers the white lettering.
    Label3->raise();
    // activated fires only when the user picks an entry, and only that path writes the language
    // key; editTextChanged fires on any text change, including the setCurrentText calls in
    // Form_Load and Form_Activate.
    connect(cmbALang, &QComboBox::activated, this, [this] { cmbALang_Click(); });
    connect(cmbALang, &QComboBox::editTextChanged, this, [this] { cmbALang_Change(); });
    // toggled fires only when the state really changes, so setChecked with the current state
    // writes nothing.
    connect(chkArab, &QCheckBox::toggled, this, [this] { chkArab_Click(); });
    connect(chkArab1, &QCheckBox::toggled, this, [this] { chkArab1_Click(); });
    connect(cmbRuss, &QComboBox::activated, this, [this] { cmbRuss_Click(); });
    connect(txtNo, &QLineEdit::textChanged, this, [this] { txtNo_Change(); });
    connect(cmbCivil, &QComboBox::activated, this, [this] { cmbCivil_Click(); });
    // The strip, picture, title, total, close mark and prefix box all report to eventFilter.
    for (QObject* o : std::initializer_list<QObject*>{this, Image1, Label1, lblTot, Label2, cmbCivil})
        o->installEventFilter(this);
    // Mouse tracking lets MouseMove reach the filter with no button held, for the close mark's
    // hover effect.
    Label1->setMouseTracking(true);
    Label2->setMouseTracking(true);
}

void frmFoil::Form_Load()
{
    pv::SessionState& s = pv::session();
    pv::applyLanguage(s.uiLanguageIndex, *this);
    // Placed by the cheque window, which the strip stands on.
    cmbALang->setCurrentText(keys::amountLanguage().read());
    cmbRuss->setCurrentText(keys::russianCurrency().read());
    s.amtLanguage = cmbALang->currentText();
}

void frmFoil::Form_Activate()
{
    const QColor back = palette().color(QPalette::Window);
    for (QCheckBox* c : {chkArab, chkArab1}) {
        QPalette p = c->palette();
        p.setColor(QPalette::Window, back);
        c->setPalette(p);
    }
    // Any non-zero stored value checks the box. A change fires toggled, which writes the value
    // back and, for the payee flag, sets session().payeeRight.
    chkArab->setChecked(pv::cheque::settingNumber(keys::arabicPayee().read()) != 0);
    chkArab1->setChecked(pv::cheque::settingNumber(keys::arabicWords().read()) != 0);
    // The prefix starts empty on every activation; the empty first list item matches.
    cmbCivil->setCurrentText(QString());
    setWindowTitle(QString());
    // The session holds the last picked language; the text change then brings the Arabic boxes and
    // the currency box in line.
    cmbALang->setCurrentText(pv::session().amtLanguage);
}

void frmFoil::Form_Resize()
{
    const double w = pv::cheque::widthTwips(this);
    setTwips(Label1, std::nullopt, std::nullopt, w);
    setTwips(Label4, std::nullopt, std::nullopt, w);
    // With a width of 10285 the picture stands at 8285; the close mark ends 50 twips short of the
    // right edge.
    setTwips(Image1, w - 2000, std::nullopt);
    setTwips(Label2, w - pv::cheque::widthTwips(Label2) - 50, std::nullopt);
    Shape1->setGeometry(0, 0, width(), height());
}

void frmFoil::resizeEvent(QResizeEvent* e)
{
    // The base class handles the event first; Form_Resize then lays out at the new size.
    pv::Window::resizeEvent(e);
    Form_Resize();
}

void frmFoil::cmbALang_Click()
{
    const QString language = cmbALang->currentText();
    keys::amountLanguage().write(language);
    pv::session().amtLanguage = language;
    // The currency word is offered only for Russian.
    cmbRuss->setVisible(language == QLatin1String("Russian"));
    const bool arabic = language == QLatin1String("Arabic");
    // These setChecked calls fire toggled, so picking Arabic stores 1 for both Arabic keys and
    // picking any other language stores 0.
    chkArab1->setChecked(arabic);
    chkArab->setChecked(arabic);
}

void frmFoil::cmbALang_Change()
{
    const QString language = cmbALang->currentText();
    const bool arabic = language == QLatin1String("Arabic");
    chkArab->setChecked(arabic);
    chkArab1->setChecked(arabic);
    cmbRuss->setVisible(language == QLatin1String("Russian"));
}

void frmFoil::chkArab_Click()
{
    const int value = chkArab->isChecked() ? 1 : 0;
    pv::session().payeeRight = value;
    keys::arabicPayee().write(QString::number(value));
}

void frmFoil::chkArab1_Click()
{
    keys::arabicWords().write(chkArab1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmFoil::cmbRuss_Click()
{
    keys::russianCurrency().write(cmbRuss->currentText());
}

void frmFoil::txtNo_Change()
{
    bool numeric = false;
    const QString plain = pv::plainNumber(txtNo->text()).value_or(QString());
    plain.trimmed().toDouble(&numeric);
    if (!numeric) {
        txtNo->setText(QStringLiteral("1"));   // runs this step again
        return;
    }
    // Digits of another script are kept as the number they are.
    if (plain != txtNo->text()) {
        txtNo->setText(plain);   // runs this step again
        return;
    }
    // The key is built from the title's text, so each title keeps its own copy count.
    keys::printCopies(Label1->text()).write(txtNo->text());
    pv::session().printCopies = pv::cheque::settingNumber(txtNo->text());
}

void frmFoil::cmbCivil_Click()
{
    keys::namePrefix().write(cmbCivil->currentText());
}

bool frmFoil::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        // A right click on the strip, the picture, the title or the total opens the cheque
        // window's bank menu, and the event goes no further; clicks on the white title copy pass
        // through to the title.
        if (m->button() == Qt::RightButton && (watched == this || watched == Image1 || watched == Label1 || watched == lblTot)) {
            frmMain& cheque = pv::form<frmMain>();
            cheque.PopupMenu(cheque.bank);
            return true;
        }
        // A left click on the close mark runs the cheque window's exit command.
        if (m->button() == Qt::LeftButton && watched == Label2) {
            pv::form<frmMain>().ext_Click();
            return true;
        }
    } else if (e->type() == QEvent::MouseMove && (watched == Label2 || watched == Label1)) {
        // The close mark is bold while the pointer is over it and plain again once the pointer
        // moves over the title.
        QFont f = Label2->font();
        f.setBold(watched == Label2);
        Label2->setFont(f);
    } else if (e->type() == QEvent::FocusOut && watched == cmbCivil) {
        // Text typed into the prefix box fires no activated signal, so it is stored when the box
        // loses focus.
        cmbCivil_Click();
    }
    // Every event, consumed or not above, otherwise goes on to the base filter.
    return pv::Window::eventFilter(watched, e);
}
