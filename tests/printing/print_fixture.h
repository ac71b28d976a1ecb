/*
 * Sets up the shared ground for the print tests. PrintTest builds on the master-data fixture, adds
 * one account, points the printer and PdfPrinter\File settings at a PDF in the temporary folder,
 * and fills the session values that the preview reads. ChequeWindowDouble is handed to the
 * printing code in SetUp and withdrawn in TearDown, so its counters record what each print asks of
 * the cheque window. sampleCheque and requestCopy build the inputs, preview fills the form, and
 * rows, printed and pages read back the register and the PDF.
 */
#pragma once
// The program folder, database and logged-in session of the master-data
// tests with one account; the PDF printer as the cheque printer, a sample
// cheque, and a cheque window stand-in that counts what the print run asks
// of it.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "../masterdata/masterdata_fixture.h"
#include "core/session.h"
#include "pdfcheck.h"
#include "platform/db.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "printing/cheque_fields.h"
#include "printing/frmPrevew.h"
#include "printing/print_run.h"
#include "scripted_dialogs.h"
#include "testenv.h"

namespace pvtest {

// Each override only counts its call; tests compare the counters after a print.
struct ChequeWindowDouble : pv::printing::ChequeWindowLink {
    void clearEntry() override { ++cleared; }
    void setDateToday() override { ++datesSet; }
    void focusPayee() override { ++focused; }
    void clearSecondPayeeLine() override { ++secondLineCleared; }
    void popupCommandMenu() override { ++menus; }
    int cleared = 0, datesSet = 0, focused = 0, secondLineCleared = 0, menus = 0;
};

// A one-colour picture whose pixel size sets its drawn size at 15 twips per pixel.
inline QImage solidPicture(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

inline pv::printing::Field field(const QString& text, QRectF rect, pv::print::Font font)
{
    pv::printing::Field f;
    f.text = text;
    f.rect = rect;
    f.font = font;
    return f;
}

// A cheque as the cheque window hands it over: every field at its own place
// and font (half twips included), a red logo and a blue stamp.
// One copy printed for another window's request, recorded or not: no
// question, and the preview stays.
inline pv::printing::CopyRequest requestCopy(bool record = false)
{
    // Members left unnamed, such as reprint and unloadAfter, keep their default values.
    return {.record = record ? pv::printing::CopyRequest::Record::Yes : pv::printing::CopyRequest::Record::No,
            .lastCopy = false};
}

// Caption rects have width 0 and the same tops as their fields, because the preview places
// captions itself; chequeNo 000123 is stored as cno 123, and amountValue 1250 matches the amount
// text.
inline pv::printing::ChequeFields sampleCheque()
{
    pv::printing::ChequeFields c;
    // Width and height in twips: 8310 x 3525 at 15 twips per pixel is 554 x 235 pixels.
    c.width = 8310;
    c.height = 3525;
    c.reference = field("REF-77", {300, 250, 1695, 375}, {"Arial", 9, false, false});
    c.payee = field("Mariam Haddad", {1100.5, 1150, 5200, 285}, {"Tahoma", 11, true, false});
    c.payee2 = field("Trading LLC", {1100, 1430, 3000, 255}, {"Tahoma", 10, false, false});
    c.words1 = field("One Thousand Two Hundred Fifty Only", {1300, 1700, 6000, 375}, {"Arial", 10, false, true});
    c.words2 = field("****", {400, 2000, 4095, 375}, {"Arial", 10, false, false});
    c.amount = field("#1,250.00#", {6100, 2150, 1815, 285}, {"Arial", 12, true, false});
    c.date = field({}, {6300, 450, 1575, 285}, {"Times New Roman", 10, false, false});
    c.payeeCaption = field("PayCaption", {600, 1150, 0, 195}, {"Tahoma", 8.25, true, false});
    c.wordsCaption = field("WordsCaption", {600, 1700, 0, 195}, {"Tahoma", 8.25, true, false});
    c.amountCaption = field("AmountCaption", {5500, 2150, 0, 195}, {"Tahoma", 8.25, true, false});
    c.dateCaption = field("DateCaption", {5700, 450, 0, 195}, {"Tahoma", 8.25, true, false});
    c.logo = solidPicture(40, 24, Qt::red);
    c.logoRect = QRectF(7400, 200, 615, 375);
    c.stamp = solidPicture(30, 30, Qt::blue);   // 450 x 450 twips at 96 dpi
    c.stampAt = QPointF(5200, 2500);
    c.chequeDate = QDate(2026, 12, 20);
    c.amountValue = pv::Currency::fromWhole(1250);
    c.account = "GULF-0012";
    c.chequeNo = "000123";
    return c;
}

class PrintTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // Stops here if the base setup failed, since the account and the settings need its
        // database.
        if (HasFatalFailure())
            return;
        // The new account's key; 0 or less means the insert failed, and the connection's error is
        // reported.
        accKey = account(1, "GULF", "0012");
        ASSERT_GT(accKey, 0) << pv::db::mainCon().lastError().toStdString();

        pdf = QDir(tempDir()).filePath("cheques.pdf");
        setSetting("PdfPrinter", "File", pdf);
        // The PDF printer is both the saved choice and the current printer, so every print lands
        // in pdf.
        setSetting("Settings", "Printer", pv::print::pdfPrinterName());
        setSetting("Settings", "Orintation", "Landscape");
        ASSERT_TRUE(pv::print::setCurrentPrinter(pv::print::pdfPrinterName()));

        pv::SessionState& s = pv::session();
        s.curUserAutokey = 7;
        s.printCopies = 1;
        s.chqDateFormat = "dd-MM-yyyy";
        s.chqToWords = "One Thousand Two Hundred Fifty Only ****";
        // Registers the double; TearDown clears the link before the fixture and its window member
        // go away.
        pv::printing::setChequeWindowLink(&window);
    }
    void TearDown() override
    {
        pv::printing::setChequeWindowLink(nullptr);
        MasterDataTest::TearDown();
    }

    static void setSetting(const QString& section, const QString& key, const QString& value)
    {
        pv::settings::saveSetting("Quelvar", section, key, value);
    }

    // Fills the form that pv::form returns; tests rely on getting the same form back while it
    // stays loaded.
    frmPrevew& preview(const pv::printing::ChequeFields& c = sampleCheque())
    {
        frmPrevew& p = pv::form<frmPrevew>();
        p.fill(c);
        return p;
    }

    static int rows() { return count("tblChequeDet"); }
    // Any file written for the pdf path counts as printed.
    bool printed() const { return !pvtest::printedFiles(pdf).isEmpty(); }
    // Pages of the latest file written for the pdf path.
    QVector<PdfPage> pages() const { return pvtest::pdfPages(pvtest::lastPrinted(pdf)); }

    qint64 accKey = 0;
    QString pdf;
    ChequeWindowDouble window;
};

} // namespace pvtest
