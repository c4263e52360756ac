#include "support/SheetFiles.h"

#include <QFile>
#include <list>
#include <stdexcept>
#include <zip.h>

namespace tombolix::test {

QString sheetFixture(const QString& name) {
    return QStringLiteral(TOMBOLIX_SOURCE_DIR "/tests/fixtures/sheets/") + name;
}

void writeZip(const QString& path, const std::map<QString, QByteArray>& parts) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create zip");
    for (const auto& [name, content] : parts) {
        zip_source_t* source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source,
                                    ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add zip part");
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write zip");
    }
}

std::map<QString, QByteArray> xlsxParts(const QByteArray& sheetData,
                                        const QByteArray& sharedStrings, const QByteArray& styles) {
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::map<QString, QByteArray> parts;
    parts[QStringLiteral("[Content_Types].xml")] =
        "<?xml version=\"1.0\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    parts[QStringLiteral("xl/workbook.xml")] = "<?xml version=\"1.0\"?><workbook " + ns +
                                               " xmlns:r=\"" + rel +
                                               "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                               "r:id=\"rId1\"/></sheets></workbook>";
    parts[QStringLiteral("xl/_rels/workbook.xml.rels")] =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" +
        rel +
        "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" +
        rel +
        "/styles\" Target=\"styles.xml\"/>"
        "</Relationships>";
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] = "<?xml version=\"1.0\"?><worksheet " + ns +
                                                        "><sheetData>" + sheetData +
                                                        "</sheetData></worksheet>";
    if (!sharedStrings.isNull())
        parts[QStringLiteral("xl/sharedStrings.xml")] =
            "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>";
    if (!styles.isNull())
        parts[QStringLiteral("xl/styles.xml")] =
            "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + styles + "</styleSheet>";
    return parts;
}

} // namespace tombolix::test
