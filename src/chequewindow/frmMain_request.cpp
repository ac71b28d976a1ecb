// Print requests of other windows (the register's reprint, the batch run,
// the voucher's cheque, the imported instalments): the window's side of
// pv::ChequePrinter. A request goes through the same checks and the same
// preview as "&Print", without its questions; what the request asks for is
// passed down with the call, so nothing of it is left behind.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <utility>

#include "chequewindow/bankmenu.h"
#include "chequewindow/chequeregister.h"
#include "chequewindow/frmMain.h"
#include "core/session.h"
#include "data/lookups.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "printing/frmPrevew.h"
#include "printing/heldcopies.h"
#include "printing/print_run.h"

namespace {

const QString designModeText = QStringLiteral("The Form is in Design Mode.Cannot Continue");

} // namespace

bool frmMain::inDesignMode() const
{
    return designing;
}

qint64 frmMain::shownAccount() const
{
    return Label6->text().isEmpty() ? 0 : MBankauto;
}

std::optional<pv::Refusal> frmMain::selectAccount(qint64 accAutokey)
{
    if (designing)
        return pv::Refusal{designModeText};
    requestNumber_.reset();
    // Every read of this account's load, from here to the print, is this
    // request's: one that fails refuses it.
    failedRead_.reset();
    // Only what the bank menu offers: an active account of the company with
    // a cheque design. Any other would leave another account's design on
    // the fields.
    bool ok = true;
    const QString label = accAutokey > 0 ? pv::getAccBank(accAutokey, &ok) : QString();
    if (!ok)
        return pv::Refusal{pv::db::mainCon().lastErrorInWords()};
    QString error;
    const auto offered = pv::cheque::bankMenuAccounts(pv::db::mainCon(), pv::session().curCompAutokey, &error);
    if (!offered)
        return pv::Refusal{error};
    const qint64 named = label.isEmpty() || !offered->contains(label) ? 0 : pv::getAccAutokey(label, &ok);
    if (!ok)
        return pv::Refusal{pv::db::mainCon().lastErrorInWords()};
    if (named != accAutokey)
        return pv::Refusal{QStringLiteral("The account %1 is not an account of this company with a cheque design.")
                               .arg(label.isEmpty() ? QString::number(accAutokey) : label)};
    bool noSettings = false;
    if (const std::optional<QString> why = showAccount(accAutokey, &noSettings))
        return pv::Refusal{*why};
    // Without its own settings the leaf would take the fonts and texts of
    // the account shown before.
    if (noSettings)
        return pv::Refusal{
            QStringLiteral("The account %1 has no print settings (its fonts, date format and currency texts).").arg(label)};
    if (failedRead_)
        return pv::Refusal{*failedRead_};
    return std::nullopt;
}

void frmMain::noteFailedRead(const QString& why)
{
    if (!failedRead_)
        failedRead_ = why;
}

std::optional<pv::Refusal> frmMain::putCheque(const pv::ChequeEntry& entry)
{
    if (designing)
        return pv::Refusal{designModeText};
    if (!entry.date.isValid())
        return pv::Refusal{QStringLiteral("The cheque date is not a date.")};
    Combo1->setEditText(entry.payee);
    dt->setDate(entry.date);
    Text1->setText(entry.amount);
    Text3->setPlainText(entry.reference);
    requestNumber_ = entry.number;
    if (entry.number)
        txtCno->setText(pv::cheque::chequeNumberText(*entry.number));
    return std::nullopt;
}

std::optional<pv::Refusal> frmMain::runWords()
{
    if (designing)
        return pv::Refusal{designModeText};
    // The words action says why it refuses an amount it was given.
    const QString typed = Text1->text();
    const bool said = !typed.isEmpty() && typed != QLatin1String("0.00");
    {
        const QScopedValueRollback<bool> keep(keepNumber_, requestNumber_.has_value());
        const QScopedValueRollback<bool> request(inRequest_, true);
        Command1_Click();
    }
    if (failedRead_)
        return pv::Refusal{*failedRead_};
    if (wordsFigures_.isEmpty())
        return pv::Refusal{pv::cheque::composeWords(Text1->text(), wordsStyle()).refusal, said};
    return std::nullopt;
}

pv::PrintResult frmMain::print(const pv::PrintRequest& request)
{
    // The number put by the request belongs to this cheque only.
    const bool numberPut = requestNumber_.has_value();
    requestNumber_.reset();
    if (designing)
        return pv::PrintResult::refused(designModeText);
    if (request.reprint && request.record)
        return pv::PrintResult::refused(QStringLiteral("A reprinted cheque is not recorded again."));
    if (request.preparedRow && (!request.record || request.hold))
        return pv::PrintResult::refused(QStringLiteral("A cheque printed on its own register row is recorded at once."));
    const auto refuse = [this](const QString& text, pv::dlg::Icon icon) {
        pv::dlg::msgBox(text, pv::dlg::Buttons::Ok, {}, icon, this);
        return pv::PrintResult::refused(text).shownAlready();
    };
    // Never on the design of another account than the one the cheque is for.
    if (request.account == 0 || shownAccount() != request.account)
        return refuse(lbl2->text(), pv::dlg::Icon::Critical);
    // Nor on fields a failed read of its account's load left as they were.
    if (failedRead_)
        return pv::PrintResult::refused(*failedRead_);

    pv::SessionState& s = pv::session();
    changeAlign();
    s.printSecurity = chSec->isChecked();
    QString why;
    if (!readyToPrint(&why))
        return pv::PrintResult::refused(why);
    // A cheque printed on its own "Prepared" row holds its number in it:
    // the preview checks that row instead.
    if (request.record && !request.preparedRow) {
        const qint64 number = pv::cheque::chequeNumberOf(txtCno->text()).value_or(GCno);
        QString error;
        const std::optional<bool> taken = pv::cheque::chequeNumberTaken(pv::db::mainCon(), MBankauto, number, &error);
        if (!taken) {
            pv::dlg::msgBox(error, pv::dlg::Buttons::Ok, {}, pv::dlg::Icon::Critical, this);
            return pv::PrintResult::failed(error).shownAlready();
        }
        // A held cheque takes its row later, but its number is as good as taken.
        if (*taken || pv::printing::HeldCopies::anyHolds(MBankauto, number))
            return refuse(QStringLiteral("The cheque number %1 of %2 is in the register already. Nothing was printed.")
                              .arg(pv::cheque::chequeNumberText(number), Label6->text()),
                          pv::dlg::Icon::Exclamation);
    }

    using Record = pv::printing::CopyRequest::Record;
    copyToPreview(true);
    const pv::PrintResult printed = pv::form<frmPrevew>().startPrint({.record = request.record ? Record::Yes : Record::No,
                                                                      .lastCopy = false,
                                                                      .reprint = request.reprint,
                                                                      .unloadAfter = request.unloadPreview,
                                                                      .hold = dynamic_cast<pv::printing::HeldCopies*>(request.hold),
                                                                      .preparedRow = request.preparedRow});
    // A request is printed at once: outside a run nothing is left on the
    // screen that Enter would print again (a run closes the preview when it
    // ends, and Enter prints nothing that a request put there).
    if (!pv::printing::PrintRun::active() && pv::Forms::isLoaded<frmPrevew>())
        pv::Forms::unload<frmPrevew>();
    // The entry is cleared for the next cheque, which is not this one: the
    // number box proposes the account's next number, not the one printed.
    // A held cheque's number is not in the register yet: the next number is
    // proposed once the held cheques are finished or dropped.
    if (printed.printed() && numberPut)
        GetNewNo();
    else if (printed.held() && numberPut)
        proposeAfterHeld_ = true;
    return printed;
}

std::unique_ptr<pv::ChequeHold> frmMain::newHold()
{
    return std::make_unique<pv::printing::HeldCopies>();
}

pv::HeldOutcome frmMain::finishHeld(pv::ChequeHold& hold)
{
    // The held cheques are the hold's: whatever became of the preview that
    // drew them, they are finished here.
    auto* copies = dynamic_cast<pv::printing::HeldCopies*>(&hold);
    const pv::HeldOutcome r = copies ? frmPrevew::finishHeld(*copies, this) : pv::HeldOutcome{};
    if (std::exchange(proposeAfterHeld_, false))
        GetNewNo();
    return r;
}

void frmMain::dropHeld(pv::ChequeHold& hold)
{
    if (auto* copies = dynamic_cast<pv::printing::HeldCopies*>(&hold))
        copies->drop();
    if (std::exchange(proposeAfterHeld_, false))
        GetNewNo();
}

std::shared_ptr<void> frmMain::beginRun()
{
    // The run lives in the token, not in the window: a batch window may
    // hold it longer than the cheque window lives.
    return std::shared_ptr<void>(new pv::printing::PrintRun, [](pv::printing::PrintRun* run) {
        delete run;
        if (!pv::printing::PrintRun::active() && pv::Forms::isLoaded<frmPrevew>())
            pv::Forms::unload<frmPrevew>();
    });
}
