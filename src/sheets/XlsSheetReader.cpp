#include "sheets/XlsSheetReader.h"

#include <QFile>
#include <freexl.h>

namespace tombolix::sheets {

namespace {

// An encrypted Excel 2007+ workbook is a compound document holding the
// stream "EncryptedPackage" instead of a workbook.
bool holdsEncryptedPackage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray block = carry + file.read(1 << 20);
        if (block.contains(name))
            return true;
        carry = block.right(name.size());
        if (block.size() <= name.size())
            break;
    }
    return false;
}

QString codeText(int rc) {
    return QStringLiteral("Excel 97-2003 文件结构错误（代码 %1）。").arg(rc);
}

} // namespace

XlsSheetReader::XlsSheetReader(const QString& path) : SheetReader(path) {
    const QByteArray file = QFile::encodeName(path);
    int rc = freexl_open(file.constData(), &handle_);
    const auto fail = [&](const FileError& error) {
        if (handle_)
            freexl_close(handle_);
        handle_ = nullptr;
        throw error;
    };
    switch (rc) {
    case FREEXL_OK:
        break;
    case FREEXL_FILE_NOT_FOUND:
        fail(failure::notFound(path));
        break;
    case FREEXL_INSUFFICIENT_MEMORY:
        fail(failure::tooLarge(path, QStringLiteral("内存不足。")));
        break;
    default:
        // An encrypted workbook of either kind is a compound document that
        // FreeXL cannot take apart: say why rather than call it damaged.
        if (holdsEncryptedPackage(path))
            fail(failure::passwordProtected(path));
        if (rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND)
            fail(failure::notASheet(path, QStringLiteral("复合文档中没有 Excel 工作簿。")));
        fail(failure::damaged(path, codeText(rc)));
    }
    unsigned int info = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        fail(failure::passwordProtected(path));
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        fail(failure::damaged(path, QStringLiteral("工作簿中没有工作表。")));
    if ((rc = freexl_select_active_worksheet(handle_, 0)) != FREEXL_OK ||
        (rc = freexl_worksheet_dimensions(handle_, &rows_, &columns_)) != FREEXL_OK)
        fail(failure::damaged(path, codeText(rc)));
}

XlsSheetReader::~XlsSheetReader() {
    if (handle_)
        freexl_close(handle_);
}

Cell XlsSheetReader::cell(int row, int column) {
    if (row < 1 || column < 1 || unsigned(row) > rows_ || column > columns_)
        return Cell();
    FreeXL_CellValue value;
    const int rc =
        freexl_get_cell_value(handle_, unsigned(row - 1), (unsigned short)(column - 1), &value);
    if (rc != FREEXL_OK)
        throw failure::damaged(path(), codeText(rc));
    switch (value.type) {
    case FREEXL_CELL_INT:
        return Cell::ofNumber(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return Cell::ofNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(value.value.text_value);
        return text.isEmpty() ? Cell() : Cell::ofText(text);
    }
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QString text = QString::fromUtf8(value.value.text_value);
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(text.right(8), Qt::ISODate);
        if (value.type == FREEXL_CELL_DATE && day.isValid())
            return Cell::ofDate(day, QTime());
        if (value.type == FREEXL_CELL_DATETIME && day.isValid() && time.isValid())
            return Cell::ofDate(day, time);
        if (value.type == FREEXL_CELL_TIME && time.isValid())
            return Cell::ofDate(QDate(), time);
        return Cell::ofText(text);
    }
    default:
        return Cell();
    }
}

} // namespace tombolix::sheets
