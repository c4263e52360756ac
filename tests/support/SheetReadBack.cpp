/*
 * Reads a written worksheet back through an outside Python script and turns the script's JSON
 * output into a SheetReadBack: the format and encoding strings, rows of cell texts, and the look
 * objects of the header and the first body row.
 */
#include "support/SheetReadBack.h"

#include "support/HostTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace tombolix::test {

namespace {
std::vector<QJsonObject> objects(const QJsonValue& value) {
    std::vector<QJsonObject> out;
    for (const QJsonValue& item : value.toArray())
        out.push_back(item.toObject());
    return out;
}
} // namespace

SheetReadBack readSheetBack(const QString& path) {
    const HostRun python =
        runHost(QStringLiteral("python3"),
                {QStringLiteral(TOMBOLIX_TEST_SUPPORT_DIR "/read_sheet.py"), hostPath(path)});
    SheetReadBack result;
    // A failed run records a test failure and returns with ok false and every field empty.
    if (!python.ok) {
        ADD_FAILURE() << "the reader could not read " << path.toStdString() << ": "
                      << python.errors.toStdString();
        return result;
    }
    const QJsonObject json = QJsonDocument::fromJson(python.output).object();
    result.ok = true;
    result.format = json.value(QStringLiteral("format")).toString();
    result.encoding = json.value(QStringLiteral("encoding")).toString();
    for (const QJsonValue& row : json.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        result.rows.push_back(cells);
    }
    result.header = objects(json.value(QStringLiteral("header")));
    // A missing key or a non-array value gives an empty vector.
    result.body = objects(json.value(QStringLiteral("body")));
    return result;
}

} // namespace tombolix::test
