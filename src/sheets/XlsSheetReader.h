#pragma once

#include "sheets/SheetReader.h"

namespace tombolix::sheets {

// An Excel 97-2003 workbook (BIFF5 or BIFF8 in a compound document), read
// through FreeXL, which holds the first worksheet's cells in memory.
// Numbers, texts and cells whose format shows a date or time come back as
// such; FreeXL gives true/false as the numbers 1 and 0.
class XlsSheetReader : public SheetReader {
public:
    explicit XlsSheetReader(const QString& path);
    ~XlsSheetReader() override;

    Cell cell(int row, int column) override;
    QString format() const override { return QStringLiteral("xls"); }

private:
    const void* handle_ = nullptr;
    unsigned int rows_ = 0;
    unsigned short columns_ = 0;
};

} // namespace tombolix::sheets
