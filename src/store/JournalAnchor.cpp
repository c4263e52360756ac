#include "store/JournalAnchor.h"

#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "store/Journal.h"
#include "store/JournalWitness.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace tombolix::journal {

namespace {

const QRegularExpression& notedLine() {
    static const QRegularExpression line(
        QStringLiteral("^(.*?)[\\s　]*第 (\\d+) 条[\\s　]*指纹 ([0-9a-fA-F]{16})"
                       "(?:[\\s　]+见证自第 (\\d+) 条)?[\\s　]*$"));
    return line;
}

// The words every break line holds, whatever else it says.
const QString& breakWords() {
    static const QString words = QStringLiteral("日志在此中断");
    return words;
}

QString stamp() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
           now.timeZone().displayName(now, QTimeZone::OffsetName);
}

// A line of the file, as read: a fingerprint, a break or neither.
struct ReadLine {
    std::optional<NotedFile::Noted> noted;
    bool isBreak = false;
};

ReadLine readLine(const QString& text) {
    const QString line = text.trimmed();
    const QRegularExpressionMatch m = notedLine().match(line);
    if (m.hasMatch())
        return {
            NotedFile::Noted{{m.captured(3).toLower(), m.captured(2).toLongLong(), m.captured(1)},
                             m.captured(4).toLongLong()},
            false};
    return {std::nullopt, line.contains(breakWords())};
}

// The file's last fingerprint and whether a break line follows it: the
// lines read backwards from the file's end, as far as that fingerprint. The
// file only grows and is noted into at every change of the event, so it is
// not read whole each time.
struct LastNoted {
    std::optional<NotedFile::Noted> noted;
    bool breakAfter = false;
};

LastNoted readLastNoted(const QString& path) {
    LastNoted last;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return last;
    constexpr qint64 kChunk = 4096;
    qint64 start = file.size();
    // The bytes read and not yet taken as lines: the file from `start` up to
    // the lines already looked at. A line is taken only once the newline
    // before it is read, so no UTF-8 character is cut.
    QByteArray pending;
    while (true) {
        const qsizetype newline = pending.lastIndexOf('\n');
        if (newline < 0 && start > 0) {
            const qint64 from = std::max<qint64>(0, start - kChunk);
            if (!file.seek(from))
                return last;
            const QByteArray chunk = file.read(start - from);
            if (chunk.size() != start - from)
                return last;
            pending.prepend(chunk);
            start = from;
            continue;
        }
        const ReadLine line = readLine(QString::fromUtf8(pending.mid(newline + 1)));
        if (line.noted) {
            last.noted = line.noted;
            return last;
        }
        last.breakAfter = last.breakAfter || line.isBreak;
        if (newline < 0)
            return last;
        pending.truncate(newline);
    }
}

// The first fingerprint of the file the journal no longer holds.
const NotedFile::Noted* firstMissing(Connection& connection, const NotedFile& noted) {
    for (const NotedFile::Noted& line : noted.fingerprints)
        if (!holds(connection, line.fingerprint))
            return &line;
    return nullptr;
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

NotedFile readNotedFile(const QString& path) {
    NotedFile noted;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return noted;
    for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const ReadLine line = readLine(text);
        if (line.noted) {
            noted.fingerprints.push_back(*line.noted);
            noted.endsWithBreak = false;
        } else if (line.isBreak) {
            noted.endsWithBreak = true;
        }
    }
    return noted;
}

Fingerprint lastNotedFingerprint(const QString& path) {
    const LastNoted last = readLastNoted(path);
    return last.noted ? last.noted->fingerprint : Fingerprint();
}

bool holds(Connection& connection, const Fingerprint& fingerprint) {
    if (!exists(connection))
        return false;
    Query entry(connection, QStringLiteral("select substr(Hash, 1, 16) from Journal where RecNo = "
                                           "%1")
                                .arg(fingerprint.entries));
    entry.open();
    return !entry.isEmpty() && entry.value(0).toString().toLower() == fingerprint.fingerprint;
}

bool noteFingerprint(Connection& connection, const QString& path, const Fingerprint& fingerprint) {
    if (fingerprint.isEmpty())
        return true;
    const LastNoted noted = readLastNoted(path);
    QString lines;
    if (noted.noted) {
        const Fingerprint& last = noted.noted->fingerprint;
        if (last.fingerprint == fingerprint.fingerprint && last.entries == fingerprint.entries)
            return true;
        // No fingerprint of a journal cut or made anew goes under one of the
        // journal it replaced without a line that says so.
        if (!noted.breakAfter && !holds(connection, last))
            lines +=
                QStringLiteral("%1　%2：上面的指纹 %3（第 %4 条）已不在事件日志中，日志被截短、"
                               "删除或重写；下面的指纹属于改动后的日志\n")
                    .arg(stamp(), breakWords(), last.fingerprint)
                    .arg(last.entries);
    }
    QString line = QStringLiteral("%1　第 %2 条　指纹 %3")
                       .arg(stamp())
                       .arg(fingerprint.entries)
                       .arg(fingerprint.fingerprint);
    // Only a journal with marks has a witness entry worth looking for: the
    // journal is not read through at every draw.
    Query marks(connection, QStringLiteral("select count(*) from sqlite_master where type = "
                                           "'table' and name = 'JournalWitness' collate nocase"));
    marks.open();
    const qint64 witness = marks.scalarInteger() > 0 ? witnessEntry(connection) : 0;
    if (witness > 0)
        line += QStringLiteral("　见证自第 %1 条").arg(witness);
    lines += line + QLatin1Char('\n');
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = lines.toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

QString checkNotedFingerprint(Connection& connection, const QString& path) {
    const NotedFile noted = readNotedFile(path);
    const NotedFile::Noted* missing = firstMissing(connection, noted);
    if (!missing)
        return QString();
    return QStringLiteral("事件日志中已经没有 %1 记下的指纹 %2（第 %3 条记录，记于 %4）。\n"
                          "日志在那之后被截短、删除或重写，数据库文件中的抽奖记录不可信。"
                          "请保留数据库文件和这个指纹文件，交给负责核查的人。\n"
                          "（这是该文件中第一个不在日志中的指纹；只要它不在日志中，每次启动都会"
                          "这样提示。此后记下的指纹之前，指纹文件注明“%5”。）")
        .arg(QDir::toNativeSeparators(path), missing->fingerprint.fingerprint)
        .arg(missing->fingerprint.entries)
        .arg(missing->fingerprint.at, breakWords());
}

QString checkNotedWitness(Connection& connection, const QString& path) {
    const NotedFile noted = readNotedFile(path);
    const qint64 now = exists(connection) ? witnessEntry(connection) : 0;
    for (const NotedFile::Noted& line : noted.fingerprints) {
        if (line.witnessFrom == 0 || line.witnessFrom == now)
            continue;
        return QStringLiteral("%1 记下，这个活动的事件日志自第 %2 条记录起带有见证签名（%3），"
                              "但现在的日志%4：原来的见证签名已经不在了，日志连同见证记录被"
                              "删除或重写过。\n数据库文件中的抽奖记录不可信，请保留数据库文件和"
                              "这个指纹文件，交给负责核查的人。")
            .arg(QDir::toNativeSeparators(path))
            .arg(line.witnessFrom)
            .arg(fingerprintText(line.fingerprint))
            .arg(now == 0 ? QStringLiteral("没有见证记录")
                          : QStringLiteral("的见证记录在第 %1 条").arg(now));
    }
    return QString();
}

Fingerprint showFingerprint(Connection& connection) {
    const Fingerprint now = currentFingerprint(connection);
    // The fingerprint shows even where the file cannot be written (a
    // read-only folder, already told at the start): the screen and the
    // audience's photos of it still anchor the record.
    noteFingerprint(connection, fingerprintsFile(), now);
    return now;
}

} // namespace tombolix::journal
