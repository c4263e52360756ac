#pragma once

#include <QByteArray>
#include <QString>
#include <map>

namespace tombolix::test {

// The folder of the committed spreadsheet and text fixtures.
QString sheetFixture(const QString& name);

// Writes a zip holding the given parts (name -> content) to path.
void writeZip(const QString& path, const std::map<QString, QByteArray>& parts);

// A minimal Excel 2007+ workbook whose first sheet's <sheetData> holds
// `sheetData`, with shared strings and cell styles as given.
std::map<QString, QByteArray> xlsxParts(const QByteArray& sheetData,
                                        const QByteArray& sharedStrings = QByteArray(),
                                        const QByteArray& styles = QByteArray());

// One BIFF record: id, length, data.
QByteArray biffRecord(quint16 id, const QByteArray& data);

// A compound document (512-byte sectors) holding one stream, padded to the
// size that keeps it out of the small-stream area.
QByteArray compoundFile(const QString& streamName, const QByteArray& stream);

} // namespace tombolix::test
