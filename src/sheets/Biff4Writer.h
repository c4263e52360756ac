#pragma once

#include "sheets/SheetTable.h"

namespace tombolix {

// Writes the table as one Excel 4.0 worksheet (BIFF4) in the Chinese code
// page: texts in GBK, each character GBK lacks as '?'. A file of that name is
// replaced whole or, on any failure, left as it was; failures raise FileError.
void writeBiff4Sheet(const QString& path, const SheetTable& table);

// The most rows below the header such a worksheet holds: its records count
// rows, and the sheet's extent one past the last, in 16 bits.
constexpr int kBiff4MaxRows = 65534;

} // namespace tombolix
