// libFuzzer target for one spreadsheet reader, chosen when building:
// SHEET_READER is 1 (.xlsx), 2 (.xls), 3 (web page or Excel 2003 XML) or
// 4 (text). Every cell
// of the first rows is read and turned into text; a FileError is the
// expected end of a bad file, anything else a finding.
#include "sheets/CellText.h"
#include "sheets/HtmlSheetReader.h"
#include "sheets/TextSheetReader.h"
#include "sheets/XlsSheetReader.h"
#include "sheets/XlsxSheetReader.h"
#include "sheets/XmlSpreadsheetReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <zip.h>

using namespace tombolix;
using namespace tombolix::sheets;

namespace {

// The readers of packed workbooks take a path: one file per process is
// reused (on a memory file system when TMPDIR points at one).
const QString& scratchPath() {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz_sheet_reader.%1").arg(getpid());
    static const int cleanup = std::atexit([] { QFile::remove(path); });
    (void)cleanup;
    return path;
}

bool writeScratch(const QByteArray& bytes) {
    QFile file(scratchPath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Input not already a zip is the sheet, shared strings, styles and workbook
// parts separated by \x01, stored unpacked so mutations reach the XML.
bool writeWorkbook(const QByteArray& input) {
    if (input.startsWith("PK"))
        return writeScratch(input);
    const QList<QByteArray> given = input.split('\x01');
    const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                           "xl/workbook.xml"};
    QList<QByteArray> parts = given;
    while (parts.size() < 4)
        parts.append(QByteArray());
    if (given.size() < 4)
        parts[3] = "<workbook><sheets><sheet r:id=\"rId1\" "
                   "xmlns:r=\"urn:r\"/></sheets></workbook>";
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(scratchPath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (int i = 0; i < 4; ++i) {
        zip_source_t* source =
            zip_source_buffer(archive, parts[i].constData(), zip_uint64_t(parts[i].size()), 0);
        const zip_int64_t index = zip_file_add(archive, names[i], source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    return zip_close(archive) == 0;
}

std::unique_ptr<SheetReader> open(const QByteArray& input) {
    const QString path = QStringLiteral("fuzz");
#if SHEET_READER == 1
    if (!writeWorkbook(input))
        return nullptr;
    return std::make_unique<XlsxSheetReader>(scratchPath());
#elif SHEET_READER == 2
    if (!writeScratch(input))
        return nullptr;
    return std::make_unique<XlsSheetReader>(scratchPath());
#elif SHEET_READER == 3
    DecodedText decoded = decodeText(input, path);
    if (isXmlSpreadsheet(decoded.text))
        return std::make_unique<XmlSpreadsheetReader>(path, decoded.text);
    if (classifyMarkup(decoded.text, QStringLiteral("xls")) != Markup::Table)
        return nullptr;
    return std::make_unique<HtmlSheetReader>(path, input, std::move(decoded));
#else
    if (!writeScratch(input))
        return nullptr;
    const QString suffix = input.size() % 2 ? QStringLiteral("csv") : QStringLiteral("txt");
    return std::make_unique<TextSheetReader>(scratchPath(), suffix);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        std::unique_ptr<SheetReader> reader = open(input);
        if (!reader)
            return 0;
        // As the import does: cells past the ones read are skipped unbuilt.
        reader->readColumnsUpTo(8);
        for (int row = 1; row <= 40; ++row)
            for (int column = 1; column <= 8; ++column) {
                const Cell cell = reader->cell(row, column);
                if (cell.kind != Cell::Kind::Error && cell.kind != Cell::Kind::Uncalculated)
                    cellText(cell, QStringLiteral("."));
            }
        // Back to the start: a streamed reader reads its part again.
        reader->cell(1, 1);
        reader->nextRowWithData(3);
        reader->cell(1000000, 1);
    } catch (const FileError&) {
    }
    return 0;
}
