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

} // namespace tombolix::test
