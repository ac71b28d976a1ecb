#include "printing/frmPrevew.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/lang.h"
#include "core/session.h"
#include "core/theme.h"
#include "data/connection.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "printing/feed.h"
#include "printing/frmPrev.h"
#include "printing/heldcopies.h"
#include "printing/print_record.h"
#include "printing/print_run.h"

using pv::printing::ChequeFields;
using pv::printing::FieldImage;
using pv::printing::FieldLabel;

namespace {

const QString settingsApp = QStringLiteral("Quelvar");
const QDate noDate(2000, 1, 1);

FieldLabel* field(const char* name, QWidget* parent, double width, double height)
{
    auto* l = new FieldLabel(QLatin1String(name), parent);
    l->setTwips({0, 0, width, height});
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

FieldLabel* fieldCaption(const char* name, QWidget* parent)
{
    FieldLabel* l = field(name, parent, 0, 195);
    // A caption in a right-to-left script still starts at its left edge, as
    // in the cheque window, so it ends before the field it names.
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    l->setPalette(pal);
    l->setAutoSize(true);
    return l;
}

// A setting read as a number: absent or empty reads as 0; any
// other text that is not a number is a failure.
std::optional<double> numberSetting(const QString& app, const QString& section, const QString& key, QString* error)
{
    const QString text = pv::settings::getSetting(app, section, key).trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) {
        *error = QStringLiteral("The setting %1\\%2 holds \"%3\", which is not a number.").arg(section, key, text);
        return std::nullopt;
    }
    return v;
}

void copyFont(FieldLabel* to, const FieldLabel* from)
{
    to->setFieldFont(from->fieldFont());
}

// Left, top (dy lower) and caption; the print form keeps its own size.
void copyPlaceAndCaption(FieldLabel* to, const FieldLabel* from, double dy)
{
    to->setLeft(from->twips().left());
    to->setTop(from->twips().top() + dy);
    to->setCaption(from->caption());
}

pv::PrintResult sayFailed(const QString& description)
{
    pv::dlg::msgBox(description, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical);
    return pv::PrintResult::failed(description).shownAlready();
}

void sayNotSetPrinted(const QString& why, QWidget* parent)
{
    pv::dlg::msgBox(QStringLiteral("The cheque was printed and is in the register with the status \"%1\"; "
                                   "it could not be set to \"Printed\":\n%2")
                        .arg(pv::printing::reservedStatus(), why),
                    pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, parent);
}

void place(FieldLabel* l, const pv::printing::Field& f)
{
    l->setTwips(f.rect);
    l->setFieldFont(f.font);
}

} // namespace

frmPrevew::frmPrevew() : Window(QStringLiteral("frmPrevew"))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setGeometry(pv::twipsRect(0, 0, 8295, 615));
    Label6->setAutoFillBackground(true);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFrameShadow(QFrame::Plain);
    Shape1->setLineWidth(4);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label1 = field("Label1", this, 1695, 375);
    label8 = field("label8", this, 3735, 285);
    txtPay2 = field("txtPay2", this, 4095, 255);
    txtPay2->setAutoSize(true);
    label9 = field("label9", this, 4695, 375);
    Label12 = field("Label12", this, 4095, 375);
    label10 = field("label10", this, 1815, 285);
    Label17 = field("Label17", this, 1575, 285);
    Image1 = new FieldImage(QStringLiteral("Image1"), this, false);
    Logo = new FieldImage(QStringLiteral("Logo"), this, true);
    Logo->setTwips({0, 0, 615, 375});
    Logo->setToolTip(QStringLiteral("Company Logo"));
    Label2 = fieldCaption("Label2", this);
    Label3 = fieldCaption("Label3", this);
    Label4 = fieldCaption("Label4", this);
    Label5 = fieldCaption("Label5", this);

    Label11 = new QLabel(QStringLiteral("Press 'Enter' key to Print 'Esc' to Cancel"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setGeometry(pv::twipsRect(240, 0, 4095, 255));
    Label11->setFont(pv::fonts::makeFont(QStringLiteral("Tahoma"), 8.25, true));
    Label11->setAttribute(Qt::WA_TranslucentBackground);
    Label11->setAttribute(Qt::WA_TransparentForMouseEvents);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(pv::twipsRect(0, 0, 135, 255));
    Picture1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();

    setHintColour(Qt::black);
    resize(pv::twipsToPx(width_), pv::twipsToPx(height_));
}

void frmPrevew::setHintColour(const QColor& c)
{
    hintRed_ = c == Qt::red;
    QPalette pal = Label11->palette();
    pal.setColor(QPalette::WindowText, c);
    Label11->setPalette(pal);
}

QColor frmPrevew::hintColour() const
{
    return Label11->palette().color(QPalette::WindowText);
}

void frmPrevew::Timer1_Timer()
{
    setHintColour(hintRed_ ? QColor(Qt::black) : QColor(Qt::red));
}

void frmPrevew::Form_Load()
{
    pv::applyLanguage(pv::session().uiLanguageIndex, *this);
    // The preview stays white; its band and frame take the theme's accent.
    pv::applyTheme(*this, Picture1, pv::session().curTheme);
    update();
    pv::openMainConnection();
}

void frmPrevew::placeBottom()
{
    const int h = pv::twipsToPx(height_);
    Label11->move(Label11->x(), pv::twipsToPx(height_ - 280));
    Label6->setGeometry(0, pv::twipsToPx(height_ - 600), width(), Label6->height());
    Shape1->setGeometry(0, 0, width() + pv::twipsToPx(20), h);
}

void frmPrevew::Form_Activate()
{
    placeBottom();
}

void frmPrevew::Form_Resize()
{
    placeBottom();
}

void frmPrevew::resizeEvent(QResizeEvent* e)
{
    Window::resizeEvent(e);
    Form_Resize();
}

void frmPrevew::fill(const ChequeFields& c)
{
    giveUpRow();
    recorded_.reset();
    cheque_ = c;
    width_ = c.width;
    height_ = c.height;
    resize(pv::twipsToPx(width_), pv::twipsToPx(height_));
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    place(Label1, c.reference);
    Label1->setCaption(c.reference.text);
    // The captions are as wide as in the cheque window, which ends each
    // where its field begins: in its font.
    for (auto [label, from] : {std::pair{Label2, &c.payeeCaption}, std::pair{Label3, &c.wordsCaption},
                               std::pair{Label4, &c.amountCaption}, std::pair{Label5, &c.dateCaption}})
        label->setFieldFont(from->font);
    Label2->setLeft(c.payeeCaption.rect.left());
    Label2->setTop(c.payeeCaption.rect.top() - 52);
    Label2->setCaption(c.payeeCaption.text);
    Label2->setHeight(c.payeeCaption.rect.height());
    for (auto [label, from] : {std::pair{Label3, &c.wordsCaption}, std::pair{Label4, &c.amountCaption}}) {
        label->setLeft(from->rect.left());
        label->setTop(from->rect.top() - 50);
        label->setCaption(from->text);
        label->setHeight(from->rect.height());
    }
    Image1->setPicture(c.stamp);
    Label5->setLeft(c.dateCaption.rect.left());
    Label5->setTop(c.dateCaption.rect.top() - 50);
    Label5->setCaption(c.dateCaption.text);
    for (FieldLabel* l : {label9, Label12, label8})
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label8->setCaption(c.payee.text);
    label8->tag = c.payee.text;

    // A cheque dated 1 January 2000 is printed without a date.
    Label17->setLeft(c.date.rect.left());
    Label17->setTop(c.date.rect.top());
    Label17->setCaption(c.chequeDate.isValid() && c.chequeDate != noDate ? c.chequeDate.toString(pv::session().chqDateFormat)
                                                                          : QString());
    Label17->setFieldFont(c.date.font);

    label8->setTwips({c.payee.rect.left(), c.payee.rect.top(), c.payee.rect.width(), label8->twips().height()});
    label8->setFieldFont(c.payee.font);
    place(label9, c.words1);
    label9->setCaption(c.words1.text);
    label10->setLeft(c.amount.rect.left());
    label10->setTop(c.amount.rect.top());
    label10->setCaption(c.amount.text);
    label10->setAlignment(c.amount.alignment | Qt::AlignTop);
    label10->setFieldFont(c.amount.font);
    place(Label12, c.words2);
    Label12->setCaption(c.words2.text);
    Image1->setLeft(c.stampAt.x());
    Image1->setTop(c.stampAt.y());
    Logo->setTwips(c.logoRect);
    Logo->setPicture(c.logo);
    txtPay2->setLeft(c.payee2.rect.left());
    txtPay2->setTop(c.payee2.rect.top());
    txtPay2->setFieldFont(c.payee2.font);
    txtPay2->setCaption(c.payee2.text);
    placeBottom();
}

bool frmPrevew::copyToPrintForm(QString* error)
{
    frmPrev& f = pv::form<frmPrev>();
    // The print form is kept from copy to copy: nothing of the last cheque
    // may stay on it.
    f.reset();
    f.setFormSize(width_, height_);

    // The reference is printed only when the reference option is 1.
    f.Label1->setTwips(Label1->twips());
    copyFont(f.Label1, Label1);
    f.Label1->setCaption(QString());
    const std::optional<double> ref = numberSetting(settingsApp, QStringLiteral("Settings"), QStringLiteral("Ref"), error);
    if (!ref)
        return false;
    if (*ref == 1 && !Label1->caption().isEmpty())
        f.Label1->setCaption(Label1->caption());

    f.Label8->setAlignment(label8->alignment());
    f.Label9->setAlignment(label9->alignment());
    f.Label12->setAlignment(Label12->alignment());
    f.Label10->setAlignment(label10->alignment());
    copyPlaceAndCaption(f.Label2, Label2, 122);
    copyPlaceAndCaption(f.Label3, Label3, 122);
    copyPlaceAndCaption(f.Label4, Label4, 0);
    f.Image1->setPicture(Image1->picture());
    copyPlaceAndCaption(f.Label5, Label5, 0);

    copyPlaceAndCaption(f.Label17, Label17, 0);
    copyFont(f.Label17, Label17);

    f.Label8->setLeft(label8->twips().left());
    f.Label8->setTop(label8->twips().top());
    f.Label8->setWidth(label8->twips().width());
    f.Label8->setCaption(label8->caption());
    copyFont(f.Label8, label8);

    f.Label9->setTwips(label9->twips());
    f.Label9->setCaption(label9->caption());
    copyFont(f.Label9, label9);

    f.Label12->setTwips(Label12->twips());
    f.Label12->setCaption(Label12->caption());
    copyFont(f.Label12, Label12);

    // The point of right-aligned figures is drawn by the cheque window's
    // separator line on screen; on paper it is left out, the digits keep
    // their places.
    f.Label10->setLeft(label10->twips().left());
    f.Label10->setTop(label10->twips().top());
    f.Label10->setCaption(QString(label10->caption()).replace(QStringLiteral(" . "), QStringLiteral("   ")));
    copyFont(f.Label10, label10);

    f.Image1->setLeft(Image1->twips().left());
    f.Image1->setTop(Image1->twips().top());
    f.Logo->setTwips(Logo->twips());
    f.Logo->setPicture(Logo->picture());

    f.txtPay2->setLeft(txtPay2->twips().left());
    f.txtPay2->setTop(txtPay2->twips().top());
    f.txtPay2->setWidth(txtPay2->twips().width());
    copyFont(f.txtPay2, txtPay2);
    f.txtPay2->setCaption(txtPay2->caption());
    return true;
}

void frmPrevew::getOrient()
{
    Printr = pv::settings::getSetting(settingsApp, QStringLiteral("Settings"), QStringLiteral("Printer"));
    Orient = pv::settings::getSetting(settingsApp, QStringLiteral("Settings"), QStringLiteral("Orintation"));
    if (Printr.isEmpty())
        pv::dlg::msgBox(QStringLiteral("Select settings and set printer and try again."));
    if (Orient.isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("Select settings and set printer orientation and try again."));
        Orient = QStringLiteral("Portrait");
    }
}

pv::PrintResult frmPrevew::fail(const QString& description)
{
    return sayFailed(description);
}

std::optional<pv::PrintResult> frmPrevew::choosePrinter()
{
    QString error;
    const std::optional<double> ask = numberSetting(QStringLiteral("quelvar"), QStringLiteral("sec"), QStringLiteral("ask"), &error);
    if (!ask)
        return fail(error + giveUpRow());
    QString name = Printr;
    if (*ask != 0) {
        name = pv::dlg::provider().printer(this, pv::print::printerNames(), pv::print::printer().deviceName());
        if (name.isEmpty())
            return std::nullopt;   // cancelled: the current printer prints
    }
    if (name.isEmpty())
        return std::nullopt;       // no cheque printer set: the current printer prints
    if (!pv::print::setCurrentPrinter(name)) {
        // Said once, with what became of the copies that went out before
        // this one: then the cheque is printed, only not this copy.
        const QString notPrinted = leavesOut_ > 0 ? QStringLiteral("This copy was not printed.")
                                                  : QStringLiteral("Nothing was printed.");
        const QString kept = giveUpRow();
        const QString text = QStringLiteral("The cheque printer \"%1\" is not installed on this computer. %2\n"
                                            "Select settings and set printer and try again.%3")
                                 .arg(name, notPrinted, kept);
        pv::dlg::msgBox(text, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Exclamation);
        return pv::PrintResult::refused(text).shownAlready();
    }
    return std::nullopt;
}

bool frmPrevew::printPage(QString* error)
{
    frmPrev& form = pv::form<frmPrev>();
    form.hide();
    auto& p = pv::print::printer();
    const pv::printing::FeedMode mode = pv::printing::feedModeFor(Orient);
    if (mode == pv::printing::FeedMode::Portrait) {
        p.setOrientation(pv::print::Orientation::Portrait);
        return form.printImage(error);
    }
    p.setOrientation(pv::print::Orientation::Landscape);
    bool printed = false;
    switch (mode) {
    case pv::printing::FeedMode::VistaLandscape: printed = form.redy3(); break;
    case pv::printing::FeedMode::Landscape: printed = form.redy2(); break;
    case pv::printing::FeedMode::ExLandscapeCenter: printed = form.redyE(); break;
    case pv::printing::FeedMode::ExLandscape: printed = form.redyExl(); break;
    case pv::printing::FeedMode::Portrait:
    case pv::printing::FeedMode::LandscapeCenter: printed = form.redy(); break;
    }
    if (!printed)
        *error = p.lastError().isEmpty() ? QStringLiteral("The cheque could not be printed.") : p.lastError();
    return printed;
}

pv::PrintResult frmPrevew::startPrint(const pv::printing::CopyRequest& request)
{
    using Record = pv::printing::CopyRequest::Record;
    // Held copies wait in the caller's hold; outside a run nothing would be
    // left to finish them.
    pv::printing::HeldCopies* const hold =
        request.record == Record::Yes && pv::printing::PrintRun::active() ? request.hold : nullptr;
    // A cheque printed outside a run is a run of its own.
    std::optional<pv::printing::PrintRun> ownRun;
    if (!pv::printing::PrintRun::active())
        ownRun.emplace();

    QString error;
    if (!copyToPrintForm(&error))
        return fail(error + giveUpRow());
    getOrient();
    if (std::optional<pv::PrintResult> refused = choosePrinter())
        return *refused;
    // A cheque that may be recorded has its register row, with the number
    // printed on it, before the leaf prints: the number cannot go to
    // another desktop while the page is out, and a number taken meanwhile
    // is asked about (or refused) before any paper is used. The copies of
    // one Enter share the row. A held copy takes its row when its group is
    // finished, before its page goes out; only the row is built now.
    std::optional<pv::printing::PrintedChequeRow> heldRow;
    std::optional<pv::printing::PrintedChequeRow> preparedRow;
    std::optional<qint64> claim;   // on the prepared row, until its page is out
    const auto releaseClaim = [&]() -> QString {
        return claim ? pv::printing::releasePreparedRow(pv::db::mainCon(), *request.preparedRow,
                                                        *std::exchange(claim, std::nullopt))
                     : QString();
    };
    if (hold) {
        heldRow = recordRow(&error);
        if (!heldRow)
            return fail(error);
    } else if (request.record == Record::Yes && request.preparedRow) {
        // The cheque's own row, saved before: it is claimed, not taken, so
        // that one desktop alone prints it.
        preparedRow = recordRow(&error);
        if (!preparedRow)
            return fail(error);
        using Claim = pv::printing::PreparedClaim;
        Claim c = pv::printing::claimPreparedRow(pv::db::mainCon(), *request.preparedRow, *preparedRow);
        if (c.outcome == Claim::Outcome::Stale) {
            if (!pv::dlg::ask(c.text, {}, pv::dlg::Icon::Question, this))
                return pv::PrintResult::refused(pv::printing::staleClaimDeclinedText(preparedRow->cno));
            c = pv::printing::claimPreparedRow(pv::db::mainCon(), *request.preparedRow, *preparedRow, true);
        }
        if (c.outcome != Claim::Outcome::Claimed) {
            pv::dlg::msgBox(c.text, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Exclamation, this);
            return pv::PrintResult::refused(c.text).shownAlready();
        }
        claim = c.token;
    } else if (request.record != Record::No && !reserved_ && !recorded_) {
        if (std::optional<pv::PrintResult> refused = takeRegisterRow(request.record == Record::Ask))
            return *refused;
    }
    const int heldFrom = hold ? hold->documents.count() : 0;
    bool drawn = false;
    {
        std::optional<pv::print::DocumentHold> keep;
        if (hold)
            keep.emplace(hold->documents);
        drawn = printPage(&error);
    }
    if (!drawn) {
        if (hold)
            hold->documents.drop(heldFrom);
        // Said once, with what became of the copies that went out before it.
        const QString said = error + giveUpRow() + releaseClaim();
        if (pv::printing::feedModeFor(Orient) == pv::printing::FeedMode::Portrait)
            return fail(said);
        // The feed-position printer says its failures without an icon.
        pv::dlg::msgBox(said);
        return pv::PrintResult::failed(said).shownAlready();
    }

    // A cheque the user sees recorded, or cleared from the cheque window for
    // the next one, is in the output first (the PDF printer's page is
    // written out). Runs that record nothing keep their pages in one file,
    // written when the run ends.
    if (hold) {
        hold->cheques.push_back({*heldRow, numbering(), cheque_.chequeNo});
        hold->firstDocument.push_back(heldFrom);
    } else if (request.record != Record::No) {
        if (!pv::print::finishDocuments(&error))
            return fail(error + giveUpRow() + releaseClaim());
        if (reserved_ || recorded_)
            ++leavesOut_;
    }
    bool record = request.record == Record::Yes && !hold;
    // A cheque recorded when a later copy failed is not asked about again.
    if (request.record == Record::Ask && request.lastCopy)
        record = recorded_
                 || pv::dlg::ask(QStringLiteral("Do you want to Record this Details?      "), {}, pv::dlg::Icon::None,
                                 this);
    std::optional<qint64> key;
    if (record && preparedRow) {
        key = request.preparedRow;
        QString why;
        if (!pv::printing::setPreparedRowPrinted(pv::db::mainCon(), *key, *preparedRow, &why))
            pv::dlg::msgBox(QStringLiteral("The cheque was printed, but its register row was not set to \"Printed\":\n")
                                + why,
                            pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
    } else if (record) {
        key = reserved_ ? reserved_ : recorded_;
        reserved_.reset();
        recorded_.reset();
        leavesOut_ = 0;
        QString why;
        if (!pv::store::setChequeStatus(pv::db::mainCon(), *key, pv::session().curCompAutokey, QStringLiteral("Printed"),
                                        &why))
            sayNotSetPrinted(why, this);
    } else if (request.record == Record::Ask && request.lastCopy) {
        // Declined: the number is free again.
        if (const QString left = dropReservation(); !left.isEmpty())
            pv::dlg::msgBox(left.trimmed(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
    }

    if ((request.record == Record::Ask && request.lastCopy) || request.unloadAfter)
        unloadPreview();
    if (pv::printing::ChequeWindowLink* link = pv::printing::chequeWindowLink()) {
        if (!request.reprint)
            link->focusPayee();
        link->clearEntry();
        link->setDateToday();
    }
    return hold ? pv::PrintResult::heldCheque() : pv::PrintResult::printedCheque(key);
}

pv::HeldOutcome frmPrevew::finishHeld(pv::printing::HeldCopies& hold, QWidget* parent)
{
    pv::HeldOutcome outcome;
    outcome.held = hold.held();
    const QVector<pv::printing::HeldCheque> group = std::exchange(hold.cheques, {});
    const QVector<int> from = std::exchange(hold.firstDocument, {});
    if (group.isEmpty())
        return outcome;
    if (!pv::printing::PrintRun::active()) {
        // Their pages belonged to a file that is closed: nothing is taken.
        hold.documents.drop(0);
        outcome.stop = sayFailed(QStringLiteral("The print run ended before its last %1 cheques went out: they were "
                                                "neither printed nor recorded.")
                                     .arg(group.size()));
        return outcome;
    }
    // The pages of the first n cheques go out; a cheque is out when every
    // document it held is. The places are the hold's own.
    const auto sendOut = [&](int n, QString* error) {
        hold.documents.drop(n < from.size() ? from[n] : hold.documents.count());
        const int documents = hold.documents.count();
        const int sent = hold.documents.send(error);
        int out = 0;
        while (out < n && (out + 1 < n ? from[out + 1] : documents) <= sent)
            ++out;
        return out;
    };
    const pv::printing::GroupRecord r = pv::printing::recordGroup(pv::db::mainCon(), group, sendOut);
    hold.documents.drop(0);   // a group refused at its first cheque sent nothing
    outcome.printed = r.out;
    if (!r.statusError.isEmpty())
        sayNotSetPrinted(r.statusError, parent);
    using Stop = pv::printing::GroupRecord::Stop;
    if (r.stop == Stop::NumberTaken) {
        pv::dlg::msgBox(r.error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Exclamation, parent);
        outcome.stop = pv::PrintResult::refused(r.error).shownAlready();
    } else if (r.stop != Stop::None) {
        outcome.stop = sayFailed(r.error);
    }
    return outcome;
}

std::optional<pv::PrintResult> frmPrevew::takeRegisterRow(bool askOnTaken)
{
    QString error;
    bool taken = false;
    const std::optional<qint64> key = ADRC(&error, askOnTaken, &taken);
    if (key) {
        reserved_ = key;
        return std::nullopt;
    }
    if (!taken)
        return fail(error);
    if (askOnTaken)
        return pv::PrintResult::refused(error);
    pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Exclamation, this);
    return pv::PrintResult::refused(error).shownAlready();
}

QString frmPrevew::dropReservation()
{
    leavesOut_ = 0;
    if (!reserved_)
        return {};
    const qint64 key = *reserved_;
    reserved_.reset();
    return pv::printing::dropTakenRow(pv::db::mainCon(), key, pv::session().curCompAutokey);
}

QString frmPrevew::giveUpRow()
{
    const int out = std::exchange(leavesOut_, 0);
    // Copies printed again on a cheque recorded when a copy failed before
    // leave its row as it stands: "Printed".
    const bool recordedBefore = recorded_ && !reserved_;
    if (out == 0 || (!reserved_ && !recordedBefore))
        return dropReservation();
    const QString copies = out == 1 ? QStringLiteral("One copy of the cheque %1 went out before this")
                                          .arg(cheque_.chequeNo)
                                    : QStringLiteral("%1 copies of the cheque %2 went out before this")
                                          .arg(out)
                                          .arg(cheque_.chequeNo);
    if (!recordedBefore) {
        // A copy of the cheque is on paper: the cheque keeps its row and its
        // number, recorded as printed, whatever became of the copies after it.
        const qint64 key = *std::exchange(reserved_, std::nullopt);
        recorded_ = key;
        QString why;
        if (!pv::store::setChequeStatus(pv::db::mainCon(), key, pv::session().curCompAutokey,
                                        QStringLiteral("Printed"), &why))
            return QStringLiteral("\n%1, but its register row could not be set to \"Printed\" (%2): it stays in the "
                                  "register as \"%3\", and its number stays with it.")
                .arg(copies, why.trimmed(), pv::printing::reservedStatus());
    }
    return QStringLiteral("\n%1: it is recorded in the register as \"Printed\", and its number stays with it.")
        .arg(copies);
}

std::optional<pv::printing::PrintedChequeRow> frmPrevew::recordRow(QString* error)
{
    bool ok = true;
    const qint64 accKey = pv::getAccAutokey(cheque_.account, &ok);
    if (!ok) {
        *error = pv::db::mainCon().lastErrorInWords();
        return std::nullopt;
    }
    return pv::printing::printedChequeRow(cheque_, label8->tag, Label1->caption(), accKey, pv::session(),
                                          QDate::currentDate(), error);
}

pv::store::Numbering frmPrevew::numbering() const
{
    // A number the user agreed to reuse is stored as it is. Any other number
    // that another desktop stored since it was proposed is asked about once
    // when the user is there to answer, and refused in a run of requests.
    return cheque_.numberReuseAgreed ? pv::store::Numbering::Reuse : pv::store::Numbering::Unused;
}

std::optional<qint64> frmPrevew::ADRC(QString* error, bool askOnTaken, bool* taken)
{
    const auto row = recordRow(error);
    if (!row)
        return std::nullopt;
    const QString status = pv::printing::reservedStatus();
    pv::store::StoreResult stored = pv::printing::storePrintedCheque(pv::db::mainCon(), *row, numbering(), status);
    if (stored.outcome == pv::store::StoreResult::NumberTaken) {
        if (taken)
            *taken = true;
        if (!askOnTaken
            || !pv::dlg::ask(pv::printing::numberTakenMeanwhileQuestion(cheque_.chequeNo), {},
                             pv::dlg::Icon::Question, this)) {
            *error = pv::printing::numberTakenMeanwhileText(cheque_.chequeNo);
            return std::nullopt;
        }
        stored = pv::printing::storePrintedCheque(pv::db::mainCon(), *row, pv::store::Numbering::Reuse, status);
    }
    if (stored.stored())
        return stored.keys.value(0);
    if (taken)
        *taken = false;
    *error = stored.error;
    return std::nullopt;
}

frmPrevew::~frmPrevew()
{
    // A row taken for copies that never finished is not left in the register,
    // unless one of them went out. Held copies are their caller's, not the
    // preview's: they stay.
    giveUpRow();
}

void frmPrevew::unloadPreview()
{
    // The preview may be unloaded from inside its own key handler: it goes
    // at once from the registry and is destroyed when the event is done.
    if (unloading_)
        return;
    unloading_ = true;
    close();
}

void frmPrevew::Form_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    if (keyCode == Qt::Key_Escape) {
        unloadPreview();
        if (pv::printing::ChequeWindowLink* link = pv::printing::chequeWindowLink())
            link->clearSecondPayeeLine();
    } else if (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter) {
        // Another window's request was printed (or refused) when it came,
        // and recorded only as that window asked.
        if (cheque_.byRequest)
            return;
        pv::printing::PrintRun run;
        const int copies = pv::session().printCopies;
        for (int n = 1; n <= copies; ++n)
            if (!startPrint({.lastCopy = n == copies}).printed())
                break;
    }
}

void frmPrevew::Form_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&)
{
    if (button != Qt::RightButton)
        return;
    if (pv::printing::ChequeWindowLink* link = pv::printing::chequeWindowLink())
        link->popupCommandMenu();
}

void frmPrevew::keyPressEvent(QKeyEvent* e)
{
    Form_KeyDown(e->key(), e->modifiers());
}

void frmPrevew::mousePressEvent(QMouseEvent* e)
{
    Form_MouseDown(e->button(), e->modifiers(), e->position().toPoint());
}
