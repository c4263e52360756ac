#pragma once

#include "sheets/SheetReader.h"

#include <QString>

namespace tombolix::sheets {

// A cell's value as the import stores it:
// - empty: empty text; text: unchanged, blanks included;
// - number: general format, at most 15 significant digits, no decimal point
//   for a whole number (1001 -> "1001"), the decimal separator given
//   (12.5 -> "12" + separator + "5"), an exponent from 1E+15 up and below
//   1E-04 ("1.5E+20", "1E-05"); with a format of zeros, the whole number
//   padded to its digits (42 in 000000 -> "000042");
// - currency: the amount to four decimals, written as a number;
// - date: "2024-03-05", with " 13:45:07" when it has a time of day, a time
//   alone as "13:45:07";
// - true/false: "TRUE" or "FALSE".
// An error value or a formula without a result has no text: raises
// FileError.
QString cellText(const Cell& cell, const QString& decimalSeparator);

// The same with the system locale's decimal separator.
QString cellText(const Cell& cell);

QString generalNumberText(double value, const QString& decimalSeparator);

} // namespace tombolix::sheets
