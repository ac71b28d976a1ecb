// The print hand-off of "&Print": the cheque on the screen goes to the
// print preview, which waits for Enter. Other windows print through the
// print request (frmMain_request.cpp), which shares the checks.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "chequewindow/chequewords.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/twipsgeometry.h"
#include "core/session.h"
#include "platform/dialogs.h"
#include "printing/frmPrevew.h"
#include "printing/print_run.h"

namespace {

pv::print::Font fontOf(const QWidget* w)
{
    const QFont f = w->font();
    return {f.family(), f.pointSizeF(), f.bold(), f.italic()};
}

pv::printing::Field field(const QWidget* w, const QString& text)
{
    const pv::cheque::TwipsRect r = pv::cheque::twipsOf(w);
    pv::printing::Field f;
    f.text = text;
    f.rect = QRectF(r.left, r.top, r.width, r.height);
    f.font = fontOf(w);
    return f;
}

} // namespace

bool frmMain::readyToPrint(QString* why)
{
    const auto refuse = [this, why](const QString& text, pv::dlg::Icon icon) {
        pv::dlg::msgBox(text, pv::dlg::Buttons::Ok, {}, icon, this);
        if (why)
            *why = text;
        return false;
    };
    if (Label6->text().isEmpty())
        return refuse(lbl2->text(), pv::dlg::Icon::Critical);
    const pv::cheque::WordsOutcome checked = pv::cheque::composeWords(Text1->text(), wordsStyle());
    if (!checked.words)
        return refuse(checked.refusal, pv::dlg::Icon::Exclamation);
    // The words on the cheque are those of the last "&Words" for exactly
    // these figures; figures changed since would be printed with other words.
    if (wordsFigures_.isEmpty() || Text1->text() != wordsFigures_)
        return refuse(pv::cheque::wordsNotForAmount(), pv::dlg::Icon::Exclamation);
    return true;
}

void frmMain::Command2_Click()
{
    pv::SessionState& s = pv::session();
    changeAlign();
    s.printSecurity = chSec->isChecked();

    if (Combo1->currentText().trimmed().compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0)
        Image3->clear();

    if (!readyToPrint())
        return;
    if (Combo1->currentText().trimmed().isEmpty()) {
        pv::dlg::msgBox(lbl1->text(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return;
    }
    if (!numberFree(MBankauto, pv::cheque::chequeNumberOf(txtCno->text()).value_or(GCno)))
        return;
    pv::dlg::msgBox(lbl3->text(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Information, this);
    copyToPreview();
}

void frmMain::copyToPreview(bool byRequest)
{
    pv::printing::ChequeFields c;
    c.width = mWidth;
    c.height = mHight;
    c.reference = field(Text3, Text3->toPlainText());
    c.payeeCaption = field(Label2, Label2->text());
    c.wordsCaption = field(Label3, Label3->text());
    c.amountCaption = field(Label4, Label4->text());
    c.dateCaption = field(Label5, Label5->text());
    c.stamp = Image3->pixmap().toImage();
    c.stampAt = QPointF(pv::cheque::leftTwips(Image3), pv::cheque::topTwips(Image3));
    c.payee = field(Combo1, Combo1->currentText());
    c.words1 = field(Text2, Text2->text());
    c.words2 = field(Text6, Text6->toPlainText());
    c.amount = field(Text1, Text1->text());
    c.amount.alignment = Text1->alignment() & Qt::AlignHorizontal_Mask;
    c.date = field(dt, QString());
    c.chequeDate = dt->date();
    c.logo = Logo->pixmap().toImage();
    const pv::cheque::TwipsRect logo = pv::cheque::twipsOf(Logo);
    c.logoRect = QRectF(logo.left, logo.top, logo.width, logo.height);
    c.payee2 = field(txtPay2, txtPay2->text());
    c.amountValue = pv::cheque::figuresAmount(Text1->text(), pv::session().amtSymbol);
    c.account = Label6->text();
    c.chequeNo = txtCno->text();
    c.numberReuseAgreed = numberConfirmed_
        == std::pair{MBankauto, pv::cheque::chequeNumberOf(txtCno->text()).value_or(GCno)};
    c.byRequest = byRequest;

    frmPrevew& preview = pv::form<frmPrevew>();
    preview.fill(c);
    // Within a run of prints the preview, once up, stays where it is: raised
    // and activated again for every copy, it would take the activation from
    // the cheque window, which takes it back after each cheque and re-reads
    // its settings and repaints every time.
    if (pv::printing::PrintRun::active() && preview.isVisible())
        return;
    preview.showModeless(chequeFrame());
}
