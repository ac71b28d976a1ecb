// The words action, the payee's fit, the print-time fill, saving a cheque
// and the cheque numbering.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "chequewindow/chequeregister.h"
#include "chequewindow/chequewords.h"
#include "chequewindow/frmFoil.h"
#include "chequewindow/frmMain.h"
#include "chequewindow/twipsgeometry.h"
#include "core/helpers.h"
#include "core/session.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "words/english.h"

using pv::cheque::widthTwips;

namespace {

// The second words line as the cheque begins it: a line longer than its box
// shows its start, not where the text ends.
void setWordsLine2(QPlainTextEdit* box, const QString& text)
{
    // The text goes in first, then the cursor and the scroll bar go back to the top, so a second
    // words line taller than its box shows its first part and not the end that the text setting
    // leaves in view.
    box->setPlainText(text);
    box->moveCursor(QTextCursor::Start);
    box->verticalScrollBar()->setValue(0);
}

} // namespace

// Returns only the English words for the digits, built by the English words library, whatever the
// account's words language is.
QString frmMain::GetFigures(const QString& digits)
{
    return pv::words::wordsInEnglish(digits).words();
}

// ---------------------------------------------------------------- measuring

void frmMain::setMeasuringFont(const QFont& f)
{
    // The window's own font is the measuring font: measuredTwips reads font(), so each measure
    // must follow a call here with the font of the box being filled.
    setFont(f);
}

double frmMain::measuredTwips(const QString& text) const
{
    return textTwips(font(), text);
}

double frmMain::textTwips(const QFont& f, const QString& text) const
{
    const QFontMetricsF fm(f, this);
    // Width in device pixels converted to twips at 1440 per logical inch of this window; for
    // example, 120 px at 96 dpi gives 120 × 1440 / 96 = 1800 twips.
    return fm.horizontalAdvance(text) * 1440.0 / logicalDpiX();
}

// Gathers the words settings from the session, from this window's dollar and block members and
// from the current text of the foil form's Russian combo, so any change to one of these changes
// the words that the next composeWords call writes.
pv::cheque::WordsStyle frmMain::wordsStyle()
{
    const pv::SessionState& s = pv::session();
    pv::cheque::WordsStyle st;
    st.language = s.amtLanguage;
    st.subUnits = s.chqDec;
    st.symbol = s.amtSymbol;
    st.fractionWord = s.fractionWord;
    st.currencyName = dollar;
    st.block = block;
    st.numberStyle = s.chqLng;
    st.capitals = s.wordsCaps;
    st.russianKeyword = pv::form<frmFoil>().cmbRuss->currentText();
    return st;
}

// ---------------------------------------------------------------- words

void frmMain::Command1_Click()
{
    pv::SessionState& s = pv::session();
    // The account's design and settings are read again: one that cannot be
    // read writes no words, which would take another account's fonts or
    // currency texts.
    const auto notRead = [this](const QString& why) {
        noteFailedRead(why);
        if (!inRequest_)
            pv::dlg::msgBox(why, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
    };
    // Clearing first means that every early return below leaves no words or figures from the
    // previous amount in the session or in wordsFigures_.
    s.chqToWords.clear();
    wordsFigures_.clear();
    // The design is read again before the amount is checked, so even an empty amount leaves the
    // payee font fitted from the account's own size.
    if (const std::optional<QString> why = autoFontSize()) {
        notRead(*why);
        return;
    }
    const QString typed = Text1->text();
    // An empty amount, or exactly "0.00", empties the amount box and ends here, with no words and
    // no new cheque number.
    if (typed.isEmpty() || typed == QLatin1String("0.00")) {
        Text1->clear();
        return;
    }
    // Both words lines are emptied before chFont, so a failed read or a refused amount leaves them
    // blank.
    Text2->clear();
    Text6->clear();
    if (const std::optional<QString> why = chFont()) {
        notRead(*why);
        return;
    }
    splitpayee();

    // Nothing is written for an amount the words cannot name: the words
    // lines stay empty, the amount as typed.
    const pv::cheque::WordsOutcome outcome = pv::cheque::composeWords(Text1->text(), wordsStyle());
    if (!outcome.words) {
        pv::dlg::msgBox(outcome.refusal, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Exclamation, this);
        return;
    }
    const pv::cheque::ChequeWords& w = *outcome.words;
    // The fraction word chosen by the composition goes back into the session, so later wordsStyle
    // calls pass it on.
    s.fractionWord = w.fractionWord;
    setMeasuringFont(Text2->font());
    // The words are wrapped at Text2's width with Text2's font as the measuring font;
    // fillWordsLines then gives the first line and the second line.
    const pv::cheque::WordsLines lines = pv::cheque::fillWordsLines(pv::wrapText(w.text, this, widthTwips(Text2)));
    Text2->setText(lines.line1);
    setWordsLine2(Text6, lines.line2);
    // The session keeps both lines joined with nothing between them.
    s.chqToWords = lines.line1 + lines.line2;
    // The box gets the figures as composed, replacing the typed text.
    Text1->setText(w.figures);
    GetNewNo();
    if (s.alignRight)
        getPpos();
    // Taken last, after any right-alignment padding, so wordsFigures_ equals exactly what the
    // amount box shows.
    wordsFigures_ = Text1->text();
}

// Returns the reason text when the account cannot be read, else nullopt; with a two-line payee
// (payeeTwoLines 1) nothing is fitted, because splitpayee wraps the payee instead.
std::optional<QString> frmMain::autoFontSize()
{
    if (pv::session().payeeTwoLines == 1)
        return std::nullopt;
    // The design's own payee size is the start, whatever an earlier fit left.
    // Without an account shown there is no design to start from.
    const QString number = txtCno->text();
    if (!Label6->text().isEmpty()) {
        if (std::optional<QString> why = getBankDet(MBankauto))
            return why;
    }
    // Whatever reading the bank details leaves in the number box, the number shown before is put
    // back.
    txtCno->setText(number);
    Combo1->hide();
    QFont f = Combo1->font();
    const QString payee = Combo1->currentText();
    // The start size is the payee font's current size; the measure callback measures the payee on
    // a copy of that font at each trial size, so the combo's own font changes only once, with the
    // result.
    const double points = pv::cheque::fittedPoints(f.pointSizeF(), widthTwips(Combo1), [&](double p) {
        QFont g = f;
        g.setPointSizeF(p);
        return textTwips(g, payee);
    });
    f.setPointSizeF(points);
    Combo1->setFont(f);
    // The fitted payee font stays the measuring font until the caller sets another.
    setMeasuringFont(f);
    Combo1->show();
    return std::nullopt;
}

void frmMain::splitpayee()
{
    // With no account shown the message still appears, but the split goes on.
    if (Label6->text().isEmpty())
        pv::dlg::msgBox(lbl2->text(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Information, this);
    txtPay2->clear();
    if (pv::session().payeeTwoLines != 1)
        return;
    // The measuring font copies the payee combo's family, boldness and size onto the window font,
    // so the wrap measures as the combo draws.
    QFont f = font();
    f.setFamily(Combo1->font().family());
    f.setBold(Combo1->font().bold());
    f.setPointSizeF(Combo1->font().pointSizeF());
    setMeasuringFont(f);
    const QStringList lines = pv::wrapText(Combo1->currentText(), this, widthTwips(Combo1));
    // value(0) gives an empty string when the wrap returns no lines. The first line stays in the
    // combo; the remaining lines are joined with nothing between them into txtPay2. For example,
    // lines "ACME TRADING" and "COMPANY LTD" leave "COMPANY LTD" in txtPay2.
    Combo1->setEditText(lines.value(0));
    QString rest;
    for (qsizetype i = 1; i < lines.size(); ++i)
        rest += lines[i];
    txtPay2->setText(rest);
}

void frmMain::getPpos()
{
    setMeasuringFont(Text1->font());
    // Padding is measured in Text1's font against Text1's width; when the result gives a separator
    // offset, lineSep moves to Text1's left edge plus that offset, its top kept, and is raised
    // above the other widgets.
    const pv::cheque::AlignedFigures a = pv::cheque::rightAlignFigures(
        Text1->text(), widthTwips(Text1), [this](const QString& t) { return measuredTwips(t); });
    Text1->setText(a.text);
    if (a.separatorOffset) {
        pv::cheque::setTwips(lineSep, pv::cheque::leftTwips(Text1) + *a.separatorOffset, std::nullopt);
        lineSep->show();
        lineSep->raise();
    } else {
        lineSep->hide();
    }
    // Gives back Text2's font as the measuring font, as Command1_Click had it before this call.
    setMeasuringFont(Text2->font());
}

void frmMain::changeAlign()
{
    const pv::SessionState& s = pv::session();
    const auto measured = [this](const QString& t) { return measuredTwips(t); };
    setMeasuringFont(Combo1->font());
    // A right-aligned payee (payeeRight 1) is filled in front with spaces, the first payee line
    // and the second line each with their own figure.
    if (s.payeeRight == 1) {
        // An empty payee stays empty: blanks would pass for a payee.
        if (!Combo1->currentText().trimmed().isEmpty())
            Combo1->setEditText(
                pv::cheque::fillInFront(Combo1->currentText(), QLatin1Char(' '), 600, widthTwips(Combo1), measured));
        if (!txtPay2->text().isEmpty())
            txtPay2->setText(
                pv::cheque::fillInFront(txtPay2->text(), QLatin1Char(' '), 100, widthTwips(txtPay2), measured));
    }
    // Only for Arabic words are both words lines filled in front with '*'; the second line goes
    // through setWordsLine2 so it still shows its start.
    if (s.amtLanguage == QLatin1String("Arabic")) {
        setMeasuringFont(Text2->font());
        if (!Text2->text().isEmpty())
            Text2->setText(
                pv::cheque::fillInFront(Text2->text(), QLatin1Char('*'), 400, widthTwips(Text2), measured));
        if (!Text6->toPlainText().isEmpty())
            setWordsLine2(Text6, pv::cheque::fillInFront(Text6->toPlainText(), QLatin1Char('*'), 400, widthTwips(Text6),
                                                         measured));
    }
}

// ---------------------------------------------------------------- numbering

void frmMain::GetNewNo()
{
    // A number that a print request put is the number printed and recorded.
    if (keepNumber_)
        return;
    // A failed read is noted, and the number it returned is still shown.
    QString error;
    GCno = pv::cheque::nextChequeNumber(MBankauto, &error);
    if (!error.isEmpty())
        noteFailedRead(error);
    txtCno->setText(pv::cheque::chequeNumberText(GCno));
}

void frmMain::txtCno_Change()
{
    // Any edit drops an earlier "yes, reuse" answer, so the number then in the box is checked
    // again.
    numberConfirmed_.reset();
    const QString kept = pv::cheque::numberBoxText(txtCno->text(), GCno);
    // The box is rewritten only when the kept text differs, so if the rewrite brings a second pass
    // here, that pass changes nothing.
    if (kept != txtCno->text())
        txtCno->setText(kept);
}

void frmMain::txtCno_LostFocus()
{
    cngChno();
}

void frmMain::cngChno()
{
    // Text that gives no number falls back to GCno; the box is then rewritten in the standard
    // number form and the number is checked against the shown account.
    const qint64 number = pv::cheque::chequeNumberOf(txtCno->text()).value_or(GCno);
    txtCno->setText(pv::cheque::chequeNumberText(number));
    numberFree(MBankauto, number);
}

bool frmMain::numberFree(qint64 account, qint64 number)
{
    // A pair already confirmed for this account passes with no query and no question.
    if (numberConfirmed_ == std::pair{account, number})
        return true;
    QString error;
    const std::optional<bool> taken = pv::cheque::chequeNumberTaken(pv::db::mainCon(), account, number, &error);
    // When the database cannot answer, the number is refused and the error is shown.
    if (!taken) {
        pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return false;
    }
    if (!*taken)
        return true;
    // Yes keeps the number for this cheque; it starts nothing by itself.
    if (pv::dlg::ask(pv::cheque::numberTakenQuestion(), {}, pv::dlg::Icon::Question, this)) {
        numberConfirmed_ = std::pair{account, number};
        return true;
    }
    // After No, the next free number is proposed in the box and false tells the caller to stop.
    GetNewNo();
    return false;
}

// ---------------------------------------------------------------- saving

void frmMain::Command5_Click()
{
    pv::SessionState& s = pv::session();
    // An empty amount is written as "0" before composition, so it goes through the same words
    // check as any other amount.
    if (Text1->text().isEmpty())
        Text1->setText(QStringLiteral("0"));
    if (Combo1->currentText().trimmed().isEmpty()) {
        pv::dlg::msgBox(QStringLiteral("Please enter a party name "), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None,
                        this);
        return;
    }
    const pv::cheque::WordsOutcome amount = pv::cheque::composeWords(Text1->text(), wordsStyle());
    if (!amount.words) {
        pv::dlg::msgBox(amount.refusal, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
        return;
    }
    pv::cheque::PreparedCheque c;
    c.bank = Label6->text();
    // No bank name, or a name with no account key, means no account, and nothing is saved.
    c.accAutokey = c.bank.isEmpty() ? 0 : pv::getAccAutokey(c.bank);
    if (c.accAutokey == 0) {
        pv::dlg::msgBox(lbl2->text(), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
        return;
    }
    // The number comes from the box, falling back to GCno as in cngChno, and must pass numberFree
    // before anything is stored.
    c.number = pv::cheque::chequeNumberOf(txtCno->text()).value_or(GCno);
    if (!numberFree(c.accAutokey, c.number))
        return;
    c.compAutokey = s.curCompAutokey;
    c.userAutokey = s.curUserAutokey;
    c.party = Combo1->currentText();
    c.entryDate = QDate::currentDate();
    c.security = chSec->isChecked();
    c.chequeDate = dt->date();
    c.amount = amount.words->amount;
    c.ref = Text3->toPlainText();
    // The number is tested again under the account's lock: another desktop
    // may have stored it since it was proposed, and then it is asked about.
    for (;;) {
        // Reuse is sent only for the exact account and number pair that the user confirmed.
        const bool reuse = numberConfirmed_ == std::pair{c.accAutokey, c.number};
        const pv::store::StoreResult stored = pv::cheque::storePreparedCheque(
            pv::db::mainCon(), c, reuse ? pv::store::Numbering::Reuse : pv::store::Numbering::Unused);
        if (stored.stored())
            break;
        if (stored.outcome == pv::store::StoreResult::Failed) {
            pv::dlg::msgBox(stored.error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
            return;
        }
        // Any outcome other than stored or Failed asks about the number again: Yes loops and
        // stores with Reuse, and No proposes a new number and leaves without saving.
        if (!numberFree(c.accAutokey, c.number))
            return;
    }
    pv::dlg::msgBox(QStringLiteral("Record Saved "), pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::None, this);
    // The entry is cleared only after a successful save.
    clearEntry(false, false);
}
