/*
 * Builds the fixed-size Copy to Server window, which copies a design from an older database into
 * the template catalogue of the main database. openCopyToServer checks the catalogue right and
 * access code, keeps a source opener in a process-wide slot, and shows the window. Form_Load then
 * calls that opener to get the source and fills the three combo boxes: old designs from the
 * source, printer series, and catalogue templates. Save resolves the series key, calls
 * copyToCatalogue and reports the result through reportOlderCopy.
 */
#include "designs/frmAutoFormat.h"

#include "core/cancelbutton.h"
#include "core/lang.h"
#include "core/rights.h"
#include "core/session.h"
#include "data/connection.h"
#include "designs/catalogue.h"
#include "platform/db.h"
#include "platform/dialogs.h"

using pv::place;

namespace {

// Holds the opener from setSourceOpener until Form_Load reads it. The slot is not cleared, so a
// later load of the window calls the same opener again.
frmAutoFormat::SourceOpener& pendingOpener()
{
    static frmAutoFormat::SourceOpener opener;
    return opener;
}

void fill(QComboBox* box, const QStringList& names, const QString& error)
{
    box->clear();
    // A read error is shown, yet the names are still added, so the window stays usable.
    if (!error.isEmpty())
        pv::dlg::msgBox(QStringLiteral("The list could not be read.\r\n") + error, pv::dlg::Buttons::Ok, {},
                        pv::dlg::Icon::Critical);
    box->addItems(names);
    // Nothing is preselected and the edit text is cleared, so Save's empty-text check blocks a
    // copy until each box is picked or typed.
    box->setCurrentIndex(-1);
    box->setEditText({});
}

QComboBox* typedCombo(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // NoInsert keeps typed names out of the list; the typed text is still what currentText gives
    // Save.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

frmAutoFormat::frmAutoFormat() : pv::Window(QStringLiteral("frmAutoFormat"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Copy to Server"));
    // The window is 4815 by 3135 twips, converted by pv::twipsRect.
    setFixedSize(pv::twipsRect(0, 0, 4815, 3135).size());

    Label1 = place(new QLabel(QStringLiteral("Select Bank(OLD)"), this), "Label1", 240, 120, 4335, 255);
    cmbBank = place(typedCombo(this), "cmbBank", 240, 390, 4335, 315);
    Label2 = place(new QLabel(QStringLiteral("Select Printer Series"), this), "Label2", 240, 840, 4335, 255);
    lstP = place(new QComboBox(this), "lstP", 240, 1110, 4335, 315);
    Label3 = place(new QLabel(QStringLiteral("Select New Bank"), this), "Label3", 240, 1560, 4335, 255);
    cmbPBank = place(typedCombo(this), "cmbPBank", 240, 1830, 4335, 315);
    Command1 = place(new QPushButton(QStringLiteral("&Save"), this), "Command1", 1320, 2460, 1575, 375);
    Command2 = place(new QPushButton(QStringLiteral("&Close"), this), "Command2", 3000, 2460, 1575, 375);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    pv::setCancelButton(this, Command2);
}

frmAutoFormat::~frmAutoFormat() = default;

void frmAutoFormat::setSourceOpener(SourceOpener opener)
{
    pendingOpener() = std::move(opener);
}

void frmAutoFormat::Form_Load()
{
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // Without a stored opener source_ stays empty, the old-bank list stays empty, and Save reports
    // that the older database is not open.
    if (pendingOpener())
        source_ = pendingOpener()();
    addList();
    addBank();
    addCheque();
}

void frmAutoFormat::addList()
{
    QString error;
    QStringList names;
    for (const pv::designs::Series& s : pv::designs::seriesList(&error))
        names << s.name;
    fill(lstP, names, error);
}

void frmAutoFormat::addBank()
{
    QString error;
    const QStringList names = source_ ? source_->designNames(&error) : QStringList();
    fill(cmbBank, names, error);
}

void frmAutoFormat::addCheque()
{
    QString error;
    // Templates come from the catalogue on the main connection, which is where the copy writes,
    // not from the older source.
    const QStringList names = pv::designs::CatalogueSource(pv::db::mainCon()).designNames(&error);
    fill(cmbPBank, names, error);
}

qint64 frmAutoFormat::printAuto(QString* error) const
{
    return pv::designs::seriesKey(lstP->currentText(), error);
}

void frmAutoFormat::Command1_Click()
{
    // Any empty box ends the click silently, before the rights check.
    if (lstP->currentText().isEmpty() || cmbPBank->currentText().isEmpty() || cmbBank->currentText().isEmpty())
        return;
    if (!pv::rights::check(pv::rights::Command::UpgradeData, this))
        return;
    pv::designs::CopyResult r;
    // A series whose key could not be read is never taken for none.
    const qint64 series = source_ ? printAuto(&r.error) : 0;
    // An error from seriesKey leaves the outcome Failed, so the failure is shown. A series name
    // that is not found gives key 0 with no error, and the copy still runs with series 0.
    if (!source_)
        r.error = QStringLiteral("The older database is not open.");
    else if (r.error.isEmpty())
        r = pv::designs::copyToCatalogue(pv::db::mainCon(), *source_, cmbBank->currentText(),
                                         {cmbPBank->currentText(), series});
    // Only Failed gets the critical icon; a missing source design shows the missing-design text
    // with no icon.
    pv::designs::reportOlderCopy(r, this);
}

void frmAutoFormat::Command2_Click()
{
    close();
}

namespace pv::designs {

bool openCopyToServer(frmAutoFormat::SourceOpener opener, QWidget* owner)
{
    // mayWriteCatalogue already shows a refusal or a wrong code, so false needs no further message
    // here.
    if (!mayWriteCatalogue(owner))
        return false;
    // A window still open from before reads the newly chosen database.
    Forms::unload<frmAutoFormat>();
    // The opener is stored before the window is created and shown, so the new window's load reads
    // this opener rather than an earlier one.
    frmAutoFormat::setSourceOpener(std::move(opener));
    form<frmAutoFormat>().showModeless(owner);
    return true;
}

} // namespace pv::designs
