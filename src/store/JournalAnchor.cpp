#include "store/JournalAnchor.h"

#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "store/Journal.h"
#include "store/Statements.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

namespace tombolix::journal {

namespace {

const QRegularExpression& notedLine() {
    static const QRegularExpression line(
        QStringLiteral("^(.*?)[\\s　]*第 (\\d+) 条[\\s　]*指纹 ([0-9a-fA-F]{16})[\\s　]*$"));
    return line;
}

} // namespace

Fingerprint currentFingerprint(Connection& connection) {
    if (!exists(connection))
        return {};
    Query last(connection,
               QStringLiteral("select RecNo, Hash, At from Journal order by RecNo desc limit 1"));
    last.open();
    if (last.isEmpty())
        return {};
    return {last.value(1).toString().left(16), last.value(0).toLongLong(),
            last.value(2).toString()};
}

QString fingerprintText(const Fingerprint& fingerprint) {
    return fingerprint.isEmpty() ? QString()
                                 : QStringLiteral("日志指纹 %1（第 %2 条）")
                                       .arg(fingerprint.fingerprint)
                                       .arg(fingerprint.entries);
}

QString fingerprintsFile() {
    return ProgramDir::file(QStringLiteral("config.fingerprints.txt"));
}

Fingerprint lastNotedFingerprint(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QRegularExpressionMatch m = notedLine().match(it->trimmed());
        if (m.hasMatch())
            return {m.captured(3).toLower(), m.captured(2).toLongLong(), m.captured(1)};
    }
    return {};
}

bool noteFingerprint(const QString& path, const Fingerprint& fingerprint) {
    if (fingerprint.isEmpty())
        return true;
    const Fingerprint last = lastNotedFingerprint(path);
    if (last.fingerprint == fingerprint.fingerprint && last.entries == fingerprint.entries)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = QStringLiteral("%1　第 %2 条　指纹 %3\n")
                             .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
                                  now.timeZone().displayName(now, QTimeZone::OffsetName))
                             .arg(fingerprint.entries)
                             .arg(fingerprint.fingerprint);
    const QByteArray bytes = line.toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

QString checkNotedFingerprint(Connection& connection, const QString& path) {
    const Fingerprint noted = lastNotedFingerprint(path);
    if (noted.isEmpty())
        return QString();
    if (exists(connection)) {
        Query entry(connection, QStringLiteral("select RecNo from Journal where substr(Hash, 1, "
                                               "16) = %1")
                                    .arg(sql::literal(noted.fingerprint)));
        for (entry.open(); !entry.eof(); entry.next())
            if (entry.value(0).toLongLong() == noted.entries)
                return QString();
    }
    return QStringLiteral("事件日志中已经没有 %1 最后记下的指纹 %2（第 %3 条记录，记于 %4）。\n"
                          "日志在那之后被截短、删除或重写，数据库文件中的抽奖记录不可信。"
                          "请保留数据库文件和这个指纹文件，交给负责核查的人。")
        .arg(QDir::toNativeSeparators(path), noted.fingerprint)
        .arg(noted.entries)
        .arg(noted.at);
}

Fingerprint showFingerprint(Connection& connection) {
    const Fingerprint now = currentFingerprint(connection);
    // The fingerprint shows even where the file cannot be written (a
    // read-only folder, already told at the start): the screen and the
    // audience's photos of it still anchor the record.
    noteFingerprint(fingerprintsFile(), now);
    return now;
}

} // namespace tombolix::journal
