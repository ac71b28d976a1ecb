// The settings dialog: loading, activation, the handlers that store at
// once, and the ways it is opened. "Save" and the picture steps are in
// frmSettings_save.cpp.
#include "designs/frmSettings.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPixmap>
#include <QSignalBlocker>

#include "chequewindow/accountsettings.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/menuwindows.h"
#include "chequewindow/settingkeys.h"
#include "core/controlhelpers.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "designs/frmOrientHelp.h"
#include "designs/frmPSeries.h"
#include "designs/frmUpgrade.h"
#include "designs/settingsvalues.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/printing.h"
#include "platform/typednumber.h"

namespace keys = pv::cheque::keys;
using pv::designs::boxState;
using pv::designs::isNumber;
using pv::designs::setBoxState;
using pv::designs::setListText;

namespace {

// Set while the start-up opens the dialog: it loads the default row.
bool loadDefaultRow = false;

// Replaces a list's entries; the box keeps its text and no entry is chosen,
// as entries added to a list choose none.
void fillList(QComboBox* box, const QStringList& entries)
{
    // Blocking signals keeps clear, addItems and setCurrentIndex from running the change handlers,
    // several of which write settings at once. The text is kept aside and put back only in an
    // editable box, where it stands apart from the entries.
    const QSignalBlocker quiet(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(text);
}

// The palette is copied and only its Window colour changed, so each box keeps its other colours;
// auto-fill makes the box paint that background.
void takeWindowBackground(QWidget* window, std::initializer_list<QWidget*> boxes)
{
    for (QWidget* b : boxes) {
        QPalette p = b->palette();
        p.setColor(QPalette::Window, window->palette().color(QPalette::Window));
        b->setPalette(p);
        b->setAutoFillBackground(true);
    }
}

} // namespace

frmSettings::frmSettings() : Window(QStringLiteral("frmSettings"))
{
    buildControls();
    connectHandlers();
}

void frmSettings::connectHandlers()
{
    // editTextChanged and currentIndexChanged also fire on changes made by code; fillList blocks
    // signals, so refilling a list fires none of these.
    connect(cmbFont, &QComboBox::editTextChanged, this, [this] { cmbFont_Change(); });
    connect(cmbFont, &QComboBox::currentIndexChanged, this, [this] { cmbFont_Click(); });
    connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { cmbSize_Click(); });
    connect(cmbAlign, &QComboBox::currentIndexChanged, this, [this] { cmbAlign_Click(); });
    connect(cmbTheme, &QComboBox::currentIndexChanged, this, [this] { cmbTheme_Click(); });
    connect(cmbOrient, &QComboBox::editTextChanged, this, [this] { cmbOrient_Change(); });
    connect(cmbOrient, &QComboBox::currentIndexChanged, this, [this] { cmbOrient_Click(); });
    connect(cmbDays, &QComboBox::currentIndexChanged, this, [this] { cmbDays_Click(); });
    // Both printer boxes drive the same PDF note, so it shows while either one names the PDF
    // printer.
    for (QComboBox* printer : {cmbPrinter, cmbPrinter1})
        connect(printer, &QComboBox::editTextChanged, this, [this] { showPdfFile(); });
    connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });
    connect(Check3, &QCheckBox::toggled, this, [this] { Check3_Click(); });
    connect(Check4, &QCheckBox::toggled, this, [this] { Check4_Click(); });
    connect(chkBalance, &QCheckBox::toggled, this, [this] { chkBalance_Click(); });
    connect(Check6, &QCheckBox::toggled, this, [this] { Check6_Click(); });
    connect(txtSymb, &QLineEdit::textChanged, this, [this] { txtSymb_Change(); });
    connect(FrameCommand3, &QPushButton::clicked, this, [this] { FrameCommand3_Click(); });
    connect(FrameCommand4, &QPushButton::clicked, this, [this] { FrameCommand4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    // The two picture boxes and the height box need Delete key and focus-loss events, which come
    // through eventFilter.
    txtLogo->installEventFilter(this);
    txtImg->installEventFilter(this);
    txtHeight->installEventFilter(this);
}

bool frmSettings::eventFilter(QObject* watched, QEvent* e)
{
    const bool keyEvent = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    // key stays null for other events; every branch tests the event type before reading key.
    const auto* key = keyEvent ? static_cast<QKeyEvent*>(e) : nullptr;
    // Delete acts on key press in the logo box but on key release, auto-repeat ignored, in the
    // picture box; both handlers get deleteKeyCode (46) and the modifiers.
    if (watched == txtLogo && e->type() == QEvent::KeyPress && key->key() == Qt::Key_Delete)
        txtLogo_KeyDown(deleteKeyCode, key->modifiers());
    else if (watched == txtImg && e->type() == QEvent::KeyRelease && key->key() == Qt::Key_Delete
             && !key->isAutoRepeat())
        txtImg_KeyUp(deleteKeyCode, key->modifiers());
    else if (watched == txtHeight && e->type() == QEvent::FocusOut)
        txtHeight_LostFocus();
    // Every event, handled or not, is passed on to Window::eventFilter.
    return Window::eventFilter(watched, e);
}

void frmSettings::Form_Load()
{
    // 100 is only the start value: getData overwrites it from the row when one is read.
    setListText(cmbD, QStringLiteral("100"));
    pv::openMainConnection();
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    // meAct stays 0 through loading, so cmbSize_Click does not redraw the preview while lists fill
    // and the row is read; Form_Activate sets -1.
    meAct = 0;
    addSize();
    addFonts();
    addPrinter();
    getData();
    // Called by hand after getData, so the alignment sample follows the alignment just read.
    cmbAlign_Click();
}

void frmSettings::addSize()
{
    // The order matters to Setfont, which maps "Normal", "Bold" and "Italic" by name and treats
    // anything else as bold italic.
    fillList(cmbSize, {QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                       QStringLiteral("BoldItalic")});
}

void frmSettings::addFonts()
{
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    fillList(cmbFont, families);
}

void frmSettings::addPrinter()
{
    // The same entries go to both boxes: the installed printers together with the PDF printer.
    const QStringList entries = pv::designs::printerChoices(pv::print::printerNames(), pv::print::pdfPrinterName());
    fillList(cmbPrinter, entries);
    fillList(cmbPrinter1, entries);
}

void frmSettings::getData()
{
    // The cheque window's account: the key it looked up for the label it
    // shows; none while its label is empty.
    qint64 key = 0;
    // While the start-up creates the dialog, loadDefaultRow skips the cheque window, so key stays
    // 0 and the default row is read.
    if (!loadDefaultRow && pv::Forms::isLoaded<frmMain>()) {
        const frmMain& w = pv::form<frmMain>();
        if (!w.Label6->text().isEmpty())
            key = w.MBankauto;
    }
    accountKey_ = key;
    lblRef->setText(key != 0 ? QString::number(key) : QString());

    // The two per-account keys live in the settings store, row or no row.
    setBoxState(chk2Line, keys::payeeTwoLines(key).read());
    txtHeight->setText(keys::payeeLineHeight(key).read());

    QString error;
    const auto row = pv::cheque::readAccountSettings(pv::db::mainCon(), key, &error);
    // rowLoaded_ records whether a row came back; with none, the boxes below keep what they held,
    // and a message is shown only when the read reported an error.
    rowLoaded_ = row.has_value();
    if (!row) {
        if (!error.isEmpty())
            pv::dlg::msgBox(lbl6->text() + QLatin1Char('\n') + error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None,
                            this);
    } else {
        // A column with no value fills its box with an empty string.
        const auto value = [](const std::optional<QString>& v) { return v.value_or(QString()); };
        cmbFont->setEditText(value(row->fontName));
        setListText(cmbSize, value(row->fontStyle));
        // The printer box shows this installation's printer key, not a column of the row.
        cmbPrinter->setEditText(keys::printer().read());
        cmbDec->setEditText(value(row->decName));
        txtLogo->setText(value(row->logo));
        setListText(cmbAlign, value(row->align));
        // Only "A" chooses Option2; any other or missing value chooses Option1.
        if (value(row->lng) == QLatin1String("A"))
            Option2->setChecked(true);
        else
            Option1->setChecked(true);
        setListText(cmbD, value(row->ar));
        txtAr2->setText(value(row->arr));
        txtCurr->setText(value(row->curname));
        txtSymb->setText(value(row->symbol));
        setBoxState(Check1, value(row->block));
        txtACurr->setEditText(value(row->ar1));
        txtADec->setEditText(value(row->ar2));
        getImage(key);
    }
    // Any logo text other than "None" is tried as a picture file, with or without a row; a file
    // that does not load leaves imglogo as it was.
    if (txtLogo->text() != QLatin1String("None")) {
        const QPixmap logo(txtLogo->text());
        if (!logo.isNull())
            imglogo->setPixmap(logo);
    }
}

void frmSettings::Form_Activate()
{
    setBoxState(Check6, pv::getRegValue(pv::cheque::quelvarApp(), QStringLiteral("Show"), QStringLiteral("img"),
                                        boxState(Check6)));
    setBoxState(Check5, keys::askPrinter().read());
    // The day list is filled on the first activation only; later activations keep its entries.
    if (cmbDays->count() == 0)
        fillList(cmbDays, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                           QStringLiteral("9")});
    // From here on, cmbSize_Click redraws the preview.
    meAct = -1;
    takeWindowBackground(this, {chkBalance, chkCustom});
    txtSymb->setText(keys::blockSymbol().read());
    setBoxState(chkBalance, keys::balance().read());
    setBoxState(chkCustom, keys::custom().read());
    // The printer boxes are set again on every activation, so values stored since the last
    // activation show; a changed text fires showPdfFile.
    cmbPrinter->setEditText(keys::printer().read());
    cmbPrinter1->setEditText(keys::printer1().read());
    setListText(cmbBar, keys::bar().read());
    pv::cheque::SettingKey orientation = keys::orientation();
    orientation.defaultValue = QStringLiteral("Portrait");   // the print run reads it with none
    cmbOrient->setEditText(orientation.read());
    cmbOrient_Change();   // the note follows the mode shown, changed or not
    setBoxState(Check2, keys::ref().read());
    setBoxState(Check3, keys::google().read());
    setBoxState(Check4, keys::days().read());
    setListText(cmbDays, keys::noDays().read());
    setListText(cmbTheme, keys::theme().read());
    setBoxState(chkCap, keys::caps().read());
    takeWindowBackground(this, {chk2Line, chkCap});
}

// ---- Font and alignment previews

void frmSettings::fontPreview()
{
    const QString name = cmbFont->currentText();
    lblTest->setText(name);
    // Setfont puts 14 points and the style on lblTest; the font is then rebuilt under the chosen
    // family, keeping that size, weight and slant.
    Setfont(cmbSize->currentText());
    const QFont shown = lblTest->font();
    lblTest->setFont(pv::fonts::makeFont(name, shown.pointSizeF(), shown.bold(), shown.italic()));
}

void frmSettings::cmbFont_Change()
{
    fontPreview();
}

void frmSettings::cmbFont_Click()
{
    fontPreview();
}

void frmSettings::cmbSize_Click()
{
    if (meAct == -1)
        fontPreview();
}

void frmSettings::Setfont(const QString& style)
{
    QFont f = lblTest->font();
    f.setPointSizeF(14);
    // Example: "Italic" gives bold false and italic true; "Normal" gives neither; "BoldItalic" or
    // any unmatched text gives both.
    const bool normal = style == QLatin1String("Normal");
    f.setBold(!normal && style != QLatin1String("Italic"));
    f.setItalic(!normal && style != QLatin1String("Bold"));
    lblTest->setFont(f);
}

void frmSettings::cmbAlign_Click()
{
    // Left shows the amount as 123.00 with no divider; any other alignment spaces the digits and
    // draws Line1 in Shape1's text colour.
    if (cmbAlign->currentText() == QLatin1String("Left")) {
        Line1->hide();
        Label13->setText(QStringLiteral("123.00"));
        return;
    }
    QPalette p = Line1->palette();
    p.setColor(QPalette::WindowText, Shape1->palette().color(QPalette::WindowText));
    Line1->setPalette(p);
    Line1->show();
    Label13->setText(QStringLiteral("    123  00"));
}

// ---- Values stored at once

void frmSettings::cmbTheme_Click()
{
    const QString theme = cmbTheme->currentText();
    // The theme is stored and made the session's theme at once, without Save; the dialog itself is
    // not restyled here.
    keys::theme().write(theme);
    pv::session().curTheme = theme;
}

void frmSettings::cmbOrient_Change()
{
    const QString mode = cmbOrient->currentText();
    // Only these two exact names have notes of their own; every other mode, typed or chosen, shows
    // Text1.
    const bool landscape = mode == QLatin1String("Landscape");
    const bool centre = mode == QLatin1String("Landscape Center");
    txtLand->setVisible(landscape);
    txtCenter->setVisible(centre);
    Text1->setVisible(!landscape && !centre);
}

void frmSettings::cmbOrient_Click()
{
    cmbOrient_Change();
}

void frmSettings::showPdfFile()
{
    const QString pdf = pv::print::pdfPrinterName();
    const bool shown = cmbPrinter->currentText() == pdf || cmbPrinter1->currentText() == pdf;
    lblPdfFile->setVisible(shown);
    if (!shown)
        return;
    // A user printing to the PDF printer for the first time finds the files
    // here: the words, then the folder and the files' name on a line of
    // their own, whole where they fit; a folder too long for the line is cut
    // in its middle, the name stays whole. A path reads left to right in
    // every language: it is embedded as such, so a right-to-left text does
    // not turn it around.
    const QString files = pv::print::pdfFilesShown();
    const QString name = QFileInfo(files).fileName();
    const QFontMetrics fm(lblPdfFile->font());
    // Example: with 300 px of content width and a name 80 px wide, the folder gets 220 px and is
    // cut in its middle beyond that; chopped removes the name's length, leaving the folder with
    // its last separator.
    const int room = lblPdfFile->contentsRect().width() - fm.horizontalAdvance(name);
    const QString path = fm.elidedText(files.chopped(name.size()), Qt::ElideMiddle, room) + name;
    // U+202A opens and U+202C closes a left-to-right embedding around the path.
    lblPdfFile->setText(lbl8->text() + QLatin1Char('\n') + QChar(0x202a) + path + QChar(0x202c));
    // The tooltip always carries the whole path, even when the label cuts it.
    lblPdfFile->setToolTip(files);
}

void frmSettings::cmbDays_Change()
{
    // The number of days is stored at once, without Save.
    keys::noDays().write(cmbDays->currentText());
}

void frmSettings::cmbDays_Click()
{
    cmbDays_Change();
}

void frmSettings::Check2_Click()
{
    keys::ref().write(boxState(Check2));
}

void frmSettings::Check3_Click()
{
    keys::google().write(boxState(Check3));
}

void frmSettings::Check4_Click()
{
    keys::days().write(boxState(Check4));
}

void frmSettings::chkBalance_Click()
{
    keys::balance().write(boxState(chkBalance));
}

void frmSettings::Check6_Click()
{
    // The value is stored and the session flag follows at once, without Save.
    pv::setRegValue(pv::cheque::quelvarApp(), QStringLiteral("Show"), QStringLiteral("img"), boxState(Check6), false);
    pv::session().showChequeImage = Check6->isChecked();
}

void frmSettings::txtSymb_Change()
{
    // The block symbol stands beside the figures: it cannot be a number.
    if (isNumber(txtSymb->text()))
        txtSymb->clear();
}

void frmSettings::txtHeight_LostFocus()
{
    // Digits of another script are the number they name, kept as such.
    const QString plain = pv::plainNumber(txtHeight->text()).value_or(QString()).trimmed();
    // Text that isNumber rejects after conversion becomes 15; text that converts to other plain
    // digits is replaced by them; text whose trimmed form is already plain stays as typed, spaces
    // included.
    if (!isNumber(plain))
        txtHeight->setText(QStringLiteral("15"));
    else if (plain != txtHeight->text().trimmed())
        txtHeight->setText(plain);
}

void frmSettings::Command2_Click()
{
    close();
}

void frmSettings::Command3_Click()
{
    pv::form<frmOrientHelp>().showModeless(this);
}

// ---- Opening

namespace pv::designs {

void openSettings(QWidget* owner)
{
    pv::form<frmSettings>().showModeless(owner);
}

bool openSettingsAtFirstStart(QWidget* owner)
{
    // A stored printer means the dialog is not opened here, and false is returned.
    if (!keys::printer().read().isEmpty())
        return false;
    // The flag is set only around the first creation, so the getData run by Form_Load reads key 0;
    // a dialog already loaded keeps the account it loaded.
    if (!Forms::isLoaded<frmSettings>()) {
        loadDefaultRow = true;
        pv::form<frmSettings>();
        loadDefaultRow = false;
    }
    openSettings(owner);
    return true;
}

void installDesignWindows()
{
    pv::cheque::setUpgradeOpener([](QWidget* owner) { openUpgrade(owner); });
    pv::cheque::setCatalogueOpener([](QWidget*) { pv::form<frmPSeries>().showModeless(); });
    pv::cheque::setSettingsOpener([](QWidget* owner, qint64 accAutokey) {
        // Without an account the dialog keeps the account it had.
        frmSettings& dialog = pv::form<frmSettings>();
        // Only lblRef shows the passed key; accountKey_ stays the account getData loaded.
        if (accAutokey != 0)
            dialog.lblRef->setText(QString::number(accAutokey));
        dialog.showModeless(owner);
    });
}

} // namespace pv::designs
