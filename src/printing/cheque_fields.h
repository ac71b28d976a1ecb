#pragma once
// The cheque that the cheque window hands to the print preview: every field
// as the cheque window shows it (text, rectangle in twips, font, alignment,
// visibility), the stamp and the logo, and the values that the register
// stores for a printed cheque.
#include <QDate>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>

#include "platform/currency.h"
#include "platform/printing.h"

namespace pv::printing {

struct Field {
    QString text;
    QRectF rect;                                   // twips
    pv::print::Font font{QStringLiteral("Tahoma"), 8.25, false, false};
    Qt::Alignment alignment = Qt::AlignLeft;       // horizontal
    bool visible = true;
};

struct ChequeFields {
    double width = 8310;    // the cheque, twips
    double height = 3525;

    Field reference;        // Text3
    Field payee;            // Combo1: the first payee line
    Field payee2;           // txtPay2: the second payee line
    Field words1;           // Text2
    Field words2;           // Text6
    Field amount;           // Text1: the figures as shown
    Field date;             // dt: place and font (its text comes from chequeDate)
    // The captions of the payee, words, amount and date fields (Label2 to Label5).
    Field payeeCaption, wordsCaption, amountCaption, dateCaption;

    QImage stamp;           // Image3, painted at its own size
    QPointF stampAt;
    QImage logo;            // Logo, stretched to logoRect
    QRectF logoRect;

    // What the register records for the printed cheque.
    QDate chequeDate;       // 1 January 2000 is printed as no date
    std::optional<pv::Currency> amountValue;   // nothing when the figures could not be read
    QString account;        // Label6: the account's AccBank
    QString chequeNo;       // txtCno
    bool numberReuseAgreed = false;   // the user answered Yes to the taken-number question
    // Put there by another window's print request, which prints it at once
    // and records it only as it asked: Enter in the preview never prints
    // it again (nor asks to record it).
    bool byRequest = false;
};

} // namespace pv::printing
