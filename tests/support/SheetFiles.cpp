/*
 * Builds spreadsheet files for tests apart from the program's own writers: a path into the
 * committed fixtures, a zip writer, the XML parts of a minimal .xlsx workbook, and BIFF records
 * wrapped in a single-stream compound document returned as bytes. xlsxParts' map is meant for
 * writeZip; concatenated biffRecord output forms the stream given to compoundFile.
 */
#include "support/SheetFiles.h"

#include <QFile>
#include <list>
#include <stdexcept>
#include <zip.h>

namespace tombolix::test {

QString sheetFixture(const QString& name) {
    // The folder is fixed at build time by TOMBOLIX_SOURCE_DIR; name is appended unchecked.
    return QStringLiteral(TOMBOLIX_SOURCE_DIR "/tests/fixtures/sheets/") + name;
}

void writeZip(const QString& path, const std::map<QString, QByteArray>& parts) {
    int error = 0;
    // ZIP_TRUNCATE replaces any existing file at path instead of adding to it.
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create zip");
    for (const auto& [name, content] : parts) {
        zip_source_t* source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source,
                                    ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // After a failed zip_file_add the source still belongs to the caller; zip_discard
            // drops the archive unwritten.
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
    // One sheet, S, reached through relationship rId1 to worksheets/sheet1.xml.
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
    // A part is left out only when its argument is null; an empty but non-null array still writes
    // it with an empty body.
    if (!sharedStrings.isNull())
        parts[QStringLiteral("xl/sharedStrings.xml")] =
            "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>";
    if (!styles.isNull())
        parts[QStringLiteral("xl/styles.xml")] =
            "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + styles + "</styleSheet>";
    return parts;
}

namespace {
// Little-endian: 0x1234 is stored as 34 12; put32 writes the low half first, so 0x00010002 becomes
// 02 00 01 00.
void put16(QByteArray& b, qsizetype at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
    put16(b, at, quint16(v & 0xFFFF));
    put16(b, at + 2, quint16(v >> 16));
}
} // namespace

QByteArray biffRecord(quint16 id, const QByteArray& data) {
    // The id and the data length fill the four header bytes, so 6 bytes of data make a 10-byte
    // record.
    QByteArray record(4, '\0');
    put16(record, 0, id);
    put16(record, 2, quint16(data.size()));
    return record + data;
}

QByteArray compoundFile(const QString& streamName, const QByteArray& stream) {
    constexpr quint32 kEnd = 0xFFFFFFFE;
    constexpr quint32 kFree = 0xFFFFFFFF;
    QByteArray data = stream;
    // Short streams are padded to 4096 bytes, the value written at 0x38, then rounded to whole
    // 512-byte sectors: 100 bytes become 4096 in 8 sectors, 5000 bytes become 5120 in 10.
    if (data.size() < 4096)
        data.append(4096 - data.size(), '\0');
    const quint32 dataSectors = quint32((data.size() + 511) / 512);
    data.append(qsizetype(dataSectors) * 512 - data.size(), '\0');

    // Layout: the 512-byte header, sector 0 the allocation table, sector 1 the directory, data
    // from sector 2.
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, 1); // one allocation table sector: sector 0
    put32(header, 0x30, 1); // directory in sector 1
    put32(header, 0x38, 4096);
    put32(header, 0x3C, kEnd);
    put32(header, 0x44, kEnd);
    for (int i = 0; i < 109; ++i)
        put32(header, 0x4C + 4 * i, i == 0 ? 0 : kFree);

    QByteArray fat(512, '\xFF');
    put32(fat, 0, 0xFFFFFFFD);
    put32(fat, 4, kEnd);
    // Data sectors chain one to the next: with 8 of them, entries 2..8 point to 3..9 and entry 9
    // ends the chain.
    for (quint32 i = 0; i < dataSectors; ++i)
        put32(fat, 4 * (2 + i), i + 1 == dataSectors ? kEnd : 3 + i);

    QByteArray directory(512, '\0');
    const auto entry = [&](int index, const QString& name, int type, quint32 start, quint32 size,
                           quint32 child) {
        // Entries are 128 bytes with UTF-16 little-endian names whose length counts the closing
        // zero, so Root Entry's 10 characters give 22.
        const qsizetype base = index * 128;
        for (int i = 0; i < name.size(); ++i)
            put16(directory, base + 2 * i, name[i].unicode());
        put16(directory, base + 0x40, quint16(2 * name.size() + 2));
        directory[base + 0x42] = char(type);
        put32(directory, base + 0x44, kFree);
        put32(directory, base + 0x48, kFree);
        put32(directory, base + 0x4C, child);
        put32(directory, base + 0x74, start);
        put32(directory, base + 0x78, size);
    };
    entry(0, QStringLiteral("Root Entry"), 5, kEnd, 0, 1);
    // The root's only child is this entry, starting at sector 2 and sized to the padded data, not
    // to the bytes passed in.
    entry(1, streamName, 2, 2, quint32(data.size()), kFree);
    return header + fat + directory + data;
}

} // namespace tombolix::test
