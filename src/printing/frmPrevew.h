#pragma once
// The print preview: the last screen of a cheque. The cheque window fills it
// (fill) and shows it; Enter prints printCopies copies, Esc goes back, a
// right click opens the cheque window's command menu. startPrint is the
// print of one copy, also called by the cheque window for a print request;
// a cheque a request put there is never printed again by Enter, and the
// cheque window closes the preview after a request outside a run.
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <optional>

#include "core/chequeprinter.h"
#include "platform/window.h"
#include "printing/cheque_fields.h"
#include "printing/field_controls.h"
#include "printing/print_record.h"

namespace pv::printing {

class HeldCopies;

// How one copy is printed. Enter in the preview prints the copies of the
// account, asking after the last whether to record it; a print request of
// another window prints one copy and records it or not as it asked.
struct CopyRequest {
    enum class Record { Ask, Yes, No };
    Record record = Record::Ask;
    // The last of the copies of one Enter: the record question follows it
    // and the preview closes after it.
    bool lastCopy = true;
    // A reprint leaves the focus where it is.
    bool reprint = false;
    // Close the preview after this copy.
    bool unloadAfter = false;
    // A recorded copy inside a run: drawn and held back in this hold until
    // the hold is finished (frmPrevew::finishHeld) or dropped; see
    // pv::PrintRequest::hold.
    HeldCopies* hold = nullptr;
    // Recorded on the cheque's own "Prepared" row; see
    // pv::PrintRequest::preparedRow.
    std::optional<qint64> preparedRow = std::nullopt;
};

} // namespace pv::printing

class frmPrevew : public pv::Window {
    Q_OBJECT
public:
    frmPrevew();
    ~frmPrevew() override;

    // The cheque printer and the feed mode, read for each copy.
    QString Printr;
    QString Orient;

    pv::printing::FieldLabel* Label1;    // the reference
    pv::printing::FieldLabel* label8;    // the payee; its tag is what the register stores
    pv::printing::FieldLabel* txtPay2;   // the second payee line
    pv::printing::FieldLabel* label9;    // words line 1
    pv::printing::FieldLabel* Label12;   // words line 2
    pv::printing::FieldLabel* label10;   // the figures
    pv::printing::FieldLabel* Label17;   // the date
    pv::printing::FieldImage* Image1;    // the stamp
    pv::printing::FieldImage* Logo;
    pv::printing::FieldLabel* Label2;    // the captions of the payee, words, amount and date fields
    pv::printing::FieldLabel* Label3;
    pv::printing::FieldLabel* Label4;
    pv::printing::FieldLabel* Label5;
    QLabel* Label11;                     // the blinking hint
    QLabel* Label6;                      // the band along the bottom edge
    QFrame* Shape1;                      // the frame along the edges
    QTimer* Timer1;
    QLabel* Picture1;                    // the strip the theme is given

    // Puts the cheque on the preview (the fields as the cheque window shows
    // them) and sizes the preview to the cheque; the caller shows it.
    void fill(const pv::printing::ChequeFields& cheque);
    const pv::printing::ChequeFields& cheque() const { return cheque_; }
    double chequeWidth() const { return width_; }
    double chequeHeight() const { return height_; }

    // Prints one copy of the previewed cheque and records it when due.
    // Not printed: the failure (or the refused printer) has been shown,
    // nothing is recorded unless an earlier copy of the cheque went out
    // (giveUpRow), and the run goes no further.
    pv::PrintResult startPrint(const pv::printing::CopyRequest& request = {});
    void getOrient();
    // The copies of a hold: their rows taken, their pages out and their
    // rows set "Printed" with two commits in all (printing::recordGroup), as
    // far as the first that cannot be, which is said (over `parent`) as a
    // single print says it. Needs no preview: the preview that drew them
    // may be gone.
    static pv::HeldOutcome finishHeld(pv::printing::HeldCopies& hold, QWidget* parent);
    // The print record: takes the register row of the previewed cheque, with
    // the number printed on it, under the account's lock and before the leaf
    // prints (status printing::reservedStatus() until the print succeeds).
    // A number stored meanwhile by another desktop is asked about once when
    // askOnTaken, else refused (*taken set). The new row's key, or nothing
    // with the reason in *error.
    std::optional<qint64> ADRC(QString* error, bool askOnTaken = true, bool* taken = nullptr);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void Form_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& at);
    void Form_Resize();
    void Timer1_Timer();
    QColor hintColour() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool copyToPrintForm(QString* error);
    // Refused (with the reason shown, and what became of the copies that
    // went out before this one): the printer is not installed.
    std::optional<pv::PrintResult> choosePrinter();
    bool printPage(QString* error);
    pv::PrintResult fail(const QString& description);
    // The register row of the cheque before paper (ADRC); a refusal shown.
    std::optional<pv::PrintResult> takeRegisterRow(bool askOnTaken);
    // The register row of the previewed cheque, nothing (the reason in
    // *error) when it cannot be built.
    std::optional<pv::printing::PrintedChequeRow> recordRow(QString* error);
    pv::store::Numbering numbering() const;
    // Removes the row taken for a cheque that was not printed or not to be
    // recorded; what could not be removed, as a line to add to a message.
    QString dropReservation();
    // The row taken for a cheque whose copies stopped (a copy failed, the
    // printer was refused, the preview went): removed when none of its
    // copies went out; else kept with its number and set "Printed" (the
    // cheque is then recorded_), with a line for the message that says so.
    // Copies printed again on a recorded_ cheque that stop are said the
    // same way. Every failure of a copy is said in one message: its reason
    // and this line.
    QString giveUpRow();
    void unloadPreview();
    void placeBottom();
    void setHintColour(const QColor& c);

    pv::printing::ChequeFields cheque_;
    double width_ = 8310;
    double height_ = 3525;
    bool hintRed_ = false;
    bool unloading_ = false;
    std::optional<qint64> reserved_;   // the register row taken for the cheque
    int leavesOut_ = 0;                // the copies on it (or on recorded_) that went out
    // The row of the previewed cheque recorded when a copy after one that
    // went out failed: the copies printed again go on it, unasked.
    std::optional<qint64> recorded_;
};
