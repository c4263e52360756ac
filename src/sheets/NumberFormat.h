#pragma once

#include "sheets/SheetReader.h"

#include <QString>
#include <cstdint>

namespace tombolix::sheets {

// How a cell style shows a number, from its number format.
enum class NumberStyle : std::uint8_t { Plain, Date, Currency };

// Whether a number format code shows a date or time (year, month, day, hour,
// minute or second parts, elapsed [h]), an amount of money (a currency sign)
// or a plain number. Only the format's first section counts.
NumberStyle classifyNumberFormat(const QString& code);

// The style of Excel's built-in number formats, the Chinese ones included.
NumberStyle builtInNumberStyle(int id);

// The digits a format of zeros alone pads a whole number to ("000000": 6,
// so 42 shows as 000042, as employee numbers are often kept); 0 for any
// other format. Only the format's first section counts.
int zeroPaddedDigits(const QString& code);

// A workbook's number as its style shows it: a date and time from the
// serial day (1900 or 1904 system), an amount of money, or a number, padded
// to `digits` when its format is made of zeros.
Cell styledNumber(double value, NumberStyle style, bool date1904, int digits = 0);

} // namespace tombolix::sheets
