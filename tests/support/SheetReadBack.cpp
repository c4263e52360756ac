#include "support/SheetReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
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
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TOMBOLIX_TEST_SUPPORT_DIR "/read_sheet.py"), path});
    SheetReadBack result;
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        ADD_FAILURE() << "the reader could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return result;
    }
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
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
    result.body = objects(json.value(QStringLiteral("body")));
    return result;
}

} // namespace tombolix::test
