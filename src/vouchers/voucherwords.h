#pragma once
// The amount of a printed voucher in figures and in words. These are the
// voucher's own texts: none of the cheque window's capitals, currency name,
// wrapping or closing stars apply.
#include <QString>

#include "platform/currency.h"
#include "words/result.h"

namespace pv::vouchers {

// The amount with 2 decimals, or 3 for an account of 1000 sub-units; no
// digit grouping ("1234.50").
QString amountText(Currency amount, bool thousandSubUnits);

// The figures: grouped by thousands above 999.99 ("1,000.00"), plain below.
QString voucherFigures(Currency amount, bool thousandSubUnits);

// The words of a payment or receipt voucher in the words language: the
// words of the whole units, then "- " with the sub-units and "/100 ***" (or
// "/1000 ***"), or "***" when there are none. Arabic gives the converter's
// whole text. A language without converter leaves only the sub-unit part.
// An amount the converter cannot name is refused with its reason: a voucher
// never carries words that are not its amount.
words::WordsResult voucherWords(Currency amount, bool thousandSubUnits, const QString& amtLanguage);

// The words of the cheque-and-voucher print, by the account's words style:
// "A" the Indian form of the whole amount; anything else the English words
// of the whole units, a blank, the sub-units and "/100 Only" ("/1000 Only").
// Refused as voucherWords is.
words::WordsResult chequeVoucherWords(Currency amount, bool thousandSubUnits, const QString& wordsStyle);

} // namespace pv::vouchers
