#pragma once

#include "sheets/SheetTable.h"

namespace tombolix {

// Writes the table as an Excel 2007 workbook (.xlsx) of one worksheet; every
// character is kept. A file of that name is replaced whole or, on any
// failure, left as it was; failures raise FileError.
void writeXlsxSheet(const QString& path, const SheetTable& table);

} // namespace tombolix
