/*
 * Runs the template catalogue window: it lists the printer series and the current company's
 * accounts, and once a series is picked, that series' templates, its description and a picture of
 * the chosen template. Every list is filled with no entry chosen, so the user must pick each one;
 * picking an account records its key in bankAuto. Continue copies the chosen template onto that
 * account with copyToAccount, reading the catalogue through the main connection. Close calls
 * admenu on the cheque window when that window is loaded. A catalogue read failure goes to
 * readFailed and the list being filled gets no entries.
 */
#include "designs/frmPSeries.h"

#include <QPixmap>

#include "chequewindow/frmMain.h"
#include "core/cancelbutton.h"
#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "designs/catalogue.h"
#include "designs/designcopy.h"
#include "platform/db.h"
#include "platform/dialogs.h"

using pv::place;

namespace {

// Shows the fixed heading with the error text on the next line, as a critical message with OK;
// each caller returns right after it.
void readFailed(const QString& error)
{
    pv::dlg::msgBox(QStringLiteral("The template catalogue could not be read.\r\n") + error, pv::dlg::Buttons::Ok, {},
                    pv::dlg::Icon::Critical);
}

} // namespace

frmPSeries::frmPSeries() : pv::Window(QStringLiteral("frmPSeries"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Cheque Auto Format "));
    // The client size comes from a 9690 x 6720 twip rectangle; the bottom strip Picture1 fills its
    // last 720 twips, from 6000 down.
    setFixedSize(pv::twipsRect(0, 0, 9690, 6720).size());

    Label1 = place(new QLabel(QStringLiteral("Select your Printer Series"), this), "Label1", 240, 180, 3255, 255);
    lstP = place(new QComboBox(this), "lstP", 240, 450, 3255, 315);
    lblDesc = place(new QLabel(this), "lblDesc", 240, 840, 3255, 1095);
    lblDesc->setFrameShape(QFrame::Box);
    lblDesc->setWordWrap(true);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2 = place(new QLabel(QStringLiteral("Select your Bank"), this), "Label2", 240, 2040, 3255, 255);
    cmbBank = place(new QComboBox(this), "cmbBank", 240, 2310, 3255, 315);
    Label3 = place(new QLabel(QStringLiteral("Select Cheque Template"), this), "Label3", 240, 2820, 3255, 255);
    cmbChk = place(new QComboBox(this), "cmbChk", 240, 3090, 3255, 315);

    Frame1 = place(new QGroupBox(QStringLiteral("Cheque Image"), this), "Frame1", 3720, 120, 5775, 5760);
    imgChk = place(new QLabel(Frame1), "imgChk", 120, 360, 5535, 5280);
    imgChk->setFrameShape(QFrame::Box);
    imgChk->setScaledContents(true);

    Picture1 = place(new QFrame(this), "Picture1", 0, 6000, 9690, 720);
    Picture1->setAutoFillBackground(true);
    Command1 = place(new QPushButton(QStringLiteral("&Continue"), Picture1), "Command1", 6120, 165, 1575, 375);
    Command2 = place(new QPushButton(QStringLiteral("&Close"), Picture1), "Command2", 7800, 165, 1575, 375);

    // lbl1 and lbl2 are zero-sized and hidden; they only carry the texts that Command1_Click
    // shows, so those texts can be replaced like any label's.
    lbl1 = place(new QLabel(QStringLiteral("Select Bank name and a cheque matching format"), this), "lbl1", 0, 0, 0, 0);
    lbl2 = place(new QLabel(QStringLiteral("Updated Successfully"), this), "lbl2", 0, 0, 0, 0);
    lbl1->hide();
    lbl2->hide();

    // activated fires only on a user's pick, not on the setCurrentIndex(-1) calls below, so
    // filling a list never runs these handlers.
    connect(lstP, &QComboBox::activated, this, [this] { lstP_Click(); });
    connect(cmbBank, &QComboBox::activated, this, [this] { cmbBank_Click(); });
    connect(cmbChk, &QComboBox::activated, this, [this] { cmbChk_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    pv::setCancelButton(this, Command2);
}

void frmPSeries::Form_Load()
{
    const pv::SessionState& s = pv::session();
    pv::applyTheme(*this, Picture1, s.curTheme);
    pv::applyLanguage(s.uiLanguageIndex, *this);
    // The main connection is opened before addAcc reads tblAccount through it.
    pv::openMainConnection();
    addList();
    addAcc();
}

void frmPSeries::addList()
{
    QString error;
    const QVector<pv::designs::Series> series = pv::designs::seriesList(&error);
    // seriesList reports failure only through error; a non-empty error stops the fill before any
    // series is added.
    if (!error.isEmpty())
        return readFailed(error);
    for (const pv::designs::Series& s : series)
        lstP->addItem(s.name);
    // No series is chosen, so the template list stays empty until the user picks one.
    lstP->setCurrentIndex(-1);
}

// Each account is listed with its key: two companies' accounts of one name
// stay apart.
void frmPSeries::addAcc()
{
    pv::db::RecordSet rs(pv::db::mainCon());
    // Only the current company's accounts, lowest key first; the key travels as each item's data,
    // the bank name as its text.
    if (!rs.open(QStringLiteral("SELECT AccAutokey, AccBank FROM tblAccount WHERE compAutokey = ? ORDER BY AccAutokey"),
                 {pv::session().curCompAutokey}))
        return readFailed(pv::db::mainCon().lastErrorInWords());
    for (; !rs.eof(); rs.moveNext())
        cmbBank->addItem(rs.text(1), rs.field(0));
    cmbBank->setCurrentIndex(-1);
}

void frmPSeries::addFormat()
{
    // Cleared first, so a series change never leaves the previous series' templates listed, even
    // when the read then fails.
    cmbChk->clear();
    QString error;
    const QStringList names = pv::designs::templatesOf(lstP->currentText(), &error);
    if (!error.isEmpty())
        return readFailed(error);
    cmbChk->addItems(names);
    cmbChk->setCurrentIndex(-1);
}

void frmPSeries::lstP_Click()
{
    addFormat();
    lblDesc->setText(pv::designs::seriesDescription(lstP->currentText()));
}

void frmPSeries::cmbBank_Click()
{
    // With no entry chosen the key is 0, which Command1_Click refuses.
    bankAuto = cmbBank->currentIndex() < 0 ? 0 : cmbBank->currentData().toLongLong();
}

void frmPSeries::cmbChk_Click()
{
    // Cleared first: a template with no picture file, or one that fails to load, shows an empty
    // frame instead of the last picture.
    imgChk->clear();
    const QString file = pv::designs::templatePicture(cmbChk->currentText());
    QPixmap picture;
    if (!file.isEmpty() && picture.load(file))
        imgChk->setPixmap(picture);
}

void frmPSeries::Command1_Click()
{
    // bankAuto <= 0 also stops a copy when no account has been picked since load; in every refused
    // case the lbl1 text is shown and nothing is copied.
    if (cmbBank->currentText().isEmpty() || cmbChk->currentText().isEmpty() || bankAuto <= 0) {
        pv::dlg::msgBox(lbl1->text());
        return;
    }
    pv::designs::CatalogueSource catalogue(pv::db::mainCon());
    // The catalogue is read through the same main connection the copy writes to; the target is the
    // account's key with its bank name.
    const pv::designs::CopyResult r = pv::designs::copyToAccount(pv::db::mainCon(), catalogue, cmbChk->currentText(),
                                                                 {bankAuto, cmbBank->currentText()});
    if (r.succeeded())
        pv::dlg::msgBox(lbl2->text());
    else
        pv::designs::reportOlderCopy(r, this);
}

void frmPSeries::Command2_Click()
{
    close();
    // isLoaded keeps pv::form from being called for a cheque window that is not loaded.
    if (pv::Forms::isLoaded<frmMain>())
        pv::form<frmMain>().admenu();
}
