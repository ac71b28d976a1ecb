/*
 * Implements the print run's window link by passing each callback on to the cheque window, and
 * registers one instance with the print run. Every callback looks the window up first, so with no
 * cheque window loaded it does nothing.
 */
#include "chequewindow/previewlink.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>

#include "chequewindow/frmMain.h"
#include "printing/print_run.h"

namespace pv::cheque {

namespace {

class ChequeWindowLink final : public pv::printing::ChequeWindowLink {
public:
    void clearEntry() override
    {
        if (frmMain* w = window())
            w->clr1();
    }
    void setDateToday() override
    {
        if (frmMain* w = window())
            w->dt->setDate(QDate::currentDate());
    }
    void focusPayee() override
    {
        if (frmMain* w = window()) {
            w->activateWindow();
            w->Combo1->setFocus();
        }
    }
    void clearSecondPayeeLine() override
    {
        if (frmMain* w = window())
            w->txtPay2->clear();
    }
    void popupCommandMenu() override
    {
        if (frmMain* w = window())
            w->PopupMenu(w->bank);
    }

private:
    static frmMain* window() { return pv::Forms::isLoaded<frmMain>() ? &pv::form<frmMain>() : nullptr; }
};

} // namespace

void linkPrintPreview()
{
    // Static, so the pointer handed to the print run stays valid for the program's life; calling
    // again registers the same object again.
    static ChequeWindowLink link;
    pv::printing::setChequeWindowLink(&link);
}

} // namespace pv::cheque
