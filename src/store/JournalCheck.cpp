/*
 * Checks the event's journal by walking it from its first entry and grades the file with a
 * Verdict. Replay reads the Journal rows in RecNo order and checks each one's number, the hash of
 * the entry before it, its own hash and, once a witness entry appears, its witness mark. It then
 * hands the entry to EntryReplay, which rebuilds the winners, lists, items and employee digest the
 * entries leave. After the walk, that rebuilt state is held against the tables as they are. verify
 * and eventRecord both run a Replay, and eventRecord reads the replayed entries only after run;
 * verdictText turns a Verdict into the Chinese lines shown.
 */
#include "store/JournalCheck.h"

#include "platform/Database.h"
#include "store/EmployeeDigest.h"
#include "store/Journal.h"
#include "store/JournalLists.h"
#include "store/JournalReplay.h"
#include "store/JournalWitness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <sqlite3.h>

namespace tombolix::journal {

namespace {

// The journal walked from its first entry: the chain checked, and the
// winners its entries leave.
class Replay {
public:
    // An empty `expected` means no noted fingerprint is sought. It is trimmed and lowercased here,
    // so a fingerprint typed with spaces or capitals is compared in lower case against the stored
    // hashes.
    explicit Replay(Connection& connection, VerifyRequest request = {})
        : connection_(connection), request_(std::move(request)) {
        request_.expected = request_.expected.trimmed().toLower();
    }

    Verdict run() {
        // The engine's page check runs before any table is read. Its fault is reported at entry 0,
        // because no entry can be named in a file whose pages are damaged.
        const QString damage = damagedPages();
        if (!damage.isEmpty())
            return broken(0, damage);
        if (!exists(connection_))
            return broken(0, QStringLiteral("此文件没有事件日志"));
        // All marks are loaded before the walk, so each entry looks its mark up by RecNo. A mark
        // whose entry is gone is caught after the walk.
        const std::map<qint64, QString> marks = witnessMarks();
        QString previousMark;
        Query entries(connection_, QStringLiteral("select RecNo, At, Kind, Body, PrevHash, Hash "
                                                  "from Journal order by RecNo"));
        QString previous = firstPreviousHash();
        // `expected` counts 1, 2, 3… alongside the rows. With rows 1, 2 and 4, the walk stops at 4
        // and says entry 3 is missing.
        qint64 expected = 1;
        for (entries.open(); !entries.eof(); entries.next(), ++expected) {
            const qint64 recNo = entries.value(0).toLongLong();
            const QString at = entries.value(1).toString();
            const QString kind = entries.value(2).toString();
            const QString body = entries.value(3).toString();
            if (recNo != expected)
                return broken(recNo,
                              QStringLiteral("它前面缺少第 %1 条记录（被删除）").arg(expected));
            // `previous` starts as the first entry's fixed previous hash and then becomes each
            // entry's stored Hash. Each entry is tied to the one before it and then checked
            // against its own content.
            if (entries.value(4).toString() != previous)
                return broken(recNo, QStringLiteral("它记下的前一条记录的散列与前一条不符"
                                                    "（前一条被改动，或其间的记录被删除或插入）"));
            if (entries.value(5).toString() != entryHash(recNo, at, kind, body, previous))
                return broken(recNo, QStringLiteral("内容与它的散列不符（此条记录被改动）"));
            previous = entries.value(5).toString();
            // beginMarks sets witnessFrom_ to this entry, so the witness entry itself must already
            // carry a mark in the check just below.
            if (kind == kind::kWitness) {
                const QString fault = beginMarks(recNo, body);
                if (!fault.isEmpty())
                    return broken(recNo, fault);
            }
            if (witnessFrom_ > 0) {
                const auto mark = marks.find(recNo);
                if (mark == marks.end())
                    return broken(recNo, QStringLiteral("没有见证签名（它是在没有见证口令的情况下"
                                                        "写入的，或者它的签名被删除）"));
                // Each mark is checked against the key, the mark before it and this entry's hash,
                // which `previous` now holds. Without a passphrase, only the presence of a mark is
                // checked.
                if (!witnessKey_.isEmpty() &&
                    mark->second != witnessMark(witnessKey_, previousMark, previous))
                    return broken(recNo, QStringLiteral("见证签名不符：此条记录或它前面的记录被"
                                                        "改写过，改写的人不知道见证口令"));
                previousMark = mark->second;
            }
            // Only the first entry whose hash begins with the noted fingerprint is kept. A later
            // entry with the same prefix does not move it.
            if (!request_.expected.isEmpty() && expectedEntry_ == 0 &&
                previous.startsWith(request_.expected)) {
                expectedEntry_ = recNo;
                expectedAt_ = at;
            }
            // A body that is not a JSON object reaches EntryReplay as an empty object. Whether
            // that counts as a fault is for apply to say.
            const QString fault =
                entries_.apply(recNo, at, kind, QJsonDocument::fromJson(body.toUtf8()).object());
            if (!fault.isEmpty())
                return broken(recNo, fault);
        }
        // `expected` was incremented once per row read, so one less is the number of entries. It
        // is 0 when the table has no rows.
        const qint64 count = expected - 1;
        // sqlite_sequence keeps the highest AUTOINCREMENT number Journal has used. If it says 15
        // while 12 entries remain, the last 3 were deleted, which the chain alone cannot show.
        Query sequence(connection_,
                       QStringLiteral("select seq from sqlite_sequence where name = 'Journal'"));
        sequence.open();
        if (sequence.scalarInteger() > count)
            return broken(0, QStringLiteral("日志的最后 %1 条记录被删除（曾写到第 %2 条）")
                                 .arg(sequence.scalarInteger() - count)
                                 .arg(sequence.scalarInteger()));
        // A mark numbered beyond the last entry means witnessed entries were cut from the end.
        if (!marks.empty() && marks.rbegin()->first > count)
            return broken(0, QStringLiteral("见证签名记到第 %1 条，日志却只有 %2 条：日志最后的"
                                            "记录被删除")
                                 .arg(marks.rbegin()->first)
                                 .arg(count));
        // An empty journal is reported only after the sequence check. A journal emptied by
        // deletion is therefore named as deleted entries, not as empty.
        if (count == 0)
            return broken(0, QStringLiteral("事件日志是空的"));
        if (request_.witness && witnessFrom_ == 0)
            return broken(0, QStringLiteral("给出了见证口令，但此日志没有见证记录：这次活动没有"
                                            "使用见证口令，或者日志连同见证记录被人重写过"));
        // Winners are compared with AwardList first, and the items are compared only if the
        // winners agree, so one fault is reported.
        QString fault = entries_.differenceToAwardList(connection_);
        if (fault.isEmpty())
            fault = entries_.lists().itemDifference(connection_);
        if (!fault.isEmpty())
            return broken(0, fault);
        // Every table that differs is named: the lists beside the employees.
        const QString employees = employeeDifference();
        if (!employees.isEmpty()) {
            // An employee difference is still a failure, but the list differences go with it, so
            // every table that differs is named.
            Verdict verdict = broken(0, employees);
            verdict.listChanges = listChanges();
            return verdict;
        }
        // A missing noted fingerprint is reported only when everything else holds.
        if (!request_.expected.isEmpty() && expectedEntry_ == 0)
            return broken(
                0, QStringLiteral("日志中没有指纹为 %1 的记录：记下这个指纹之后，日志被截短、"
                                  "重新开始或重写")
                       .arg(request_.expected));
        Verdict verdict;
        verdict.ok = true;
        verdict.entries = int(count);
        verdict.fingerprint = previous.left(16);
        verdict.winnersAtStart = entries_.winnersAtStart();
        verdict.externalChanges = entries_.externalChanges();
        verdict.listChanges = listChanges();
        verdict.employeesNotCovered = employeesNotCovered();
        verdict.expected = request_.expected;
        verdict.expectedEntry = expectedEntry_;
        verdict.expectedAt = expectedAt_;
        verdict.witnessFrom = witnessFrom_;
        verdict.witnessChecked = !witnessKey_.isEmpty();
        return verdict;
    }

    const EntryReplay& entries() const { return entries_; }

private:
    // A broken verdict keeps the winners at start and the outside changes replayed so far, that
    // is, up to the entry that broke.
    Verdict broken(qint64 at, const QString& reason) const {
        Verdict verdict;
        verdict.brokenAt = at;
        verdict.reason = reason;
        verdict.winnersAtStart = entries_.winnersAtStart();
        verdict.externalChanges = entries_.externalChanges();
        verdict.expected = request_.expected;
        return verdict;
    }

    QStringList listChanges() {
        // The lists can be compared only once the journal has recorded them. Otherwise there is
        // nothing to hold the tables against.
        return entries_.lists().known()
                   ? entries_.lists().listDifferences(lists::snapshot(connection_))
                   : QStringList();
    }

    // How EmpNo differs from the employee list the journal last recorded; empty
    // when it does not or the journal recorded no digest of it.
    QString employeeDifference() {
        const std::optional<EmployeeDigest>& recorded = entries_.employees();
        if (!recorded)
            return QString();
        EmployeeDigest now;
        try {
            // A failed read of EmpNo is itself the difference reported, rather than an error
            // thrown out of the check.
            now = EmployeeDigest::read(connection_);
        } catch (const DbError& e) {
            return QStringLiteral("员工资料（EmpNo 表）无法读取：%1").arg(e.text());
        }
        if (now == *recorded)
            return QString();
        // When the counts match, only the content differs: for example "都是 40 行，但内容不同". Otherwise
        // both counts are given, as in "日志记下 40 行，现在是 38 行".
        const QString rows = now.rows() == recorded->rows()
                                 ? QStringLiteral("都是 %1 行，但内容不同").arg(now.rows())
                                 : QStringLiteral("日志记下 %1 行，现在是 %2 行")
                                       .arg(recorded->rows())
                                       .arg(now.rows());
        return QStringLiteral("员工资料（EmpNo 表）与日志第 %1 条最后记下的不同（%2）：员工资料在"
                              "程序之外被改动过，抽奖所用的员工名单已经无法证明")
            .arg(entries_.employeesEntry())
            .arg(rows);
    }

    QString employeesNotCovered() const {
        if (entries_.employees())
            return QString();
        // An entry of 0 means no employee change was ever journaled. If the last change was an
        // importBegun entry, the import never reached its `import` entry. Any other entry changed
        // the list without a digest.
        const qint64 entry = entries_.employeesEntry();
        const QString why =
            entry == 0 ? QStringLiteral("日志由较早版本的程序开始，还没有记下员工资料的摘要")
            : entries_.employeesKind() == kind::kImportBegun
                ? QStringLiteral("日志第 %1 条开始的导入没有完成（程序在导入时被中断）").arg(entry)
                : QStringLiteral("日志第 %1 条改动了员工资料而没有记下摘要（此前的日志由较早"
                                 "版本的程序写下）")
                      .arg(entry);
        return QStringLiteral("员工资料（EmpNo 表）不在这次核对之内：%1；程序下一次抽奖，或在程序"
                              "中导入、清除员工资料时记下摘要，此后的改动都会查出")
            .arg(why);
    }

    // The marks of a witnessed journal, by entry; none when it has none.
    std::map<qint64, QString> witnessMarks() {
        std::map<qint64, QString> marks;
        // Without a JournalWitness table the map stays empty, so an unwitnessed journal passes the
        // mark checks.
        Query table(connection_, QStringLiteral("select count(*) from sqlite_master where type = "
                                                "'table' and name = 'JournalWitness' collate "
                                                "nocase"));
        table.open();
        if (table.scalarInteger() == 0)
            return marks;
        Query rows(connection_, QStringLiteral("select RecNo, Mac from JournalWitness"));
        for (rows.open(); !rows.eof(); rows.next())
            marks[rows.value(0).toLongLong()] = rows.value(1).toString();
        return marks;
    }

    // The witness entry: from here on every entry carries its mark, checked
    // with the key of the passphrase given.
    QString beginMarks(qint64 recNo, const QString& body) {
        // A second witness entry is a fault: the marks can begin only once.
        if (witnessFrom_ > 0)
            return QStringLiteral("见证口令在第 %1 条已经开始，这里又开始了一次").arg(witnessFrom_);
        witnessFrom_ = recNo;
        // Without a passphrase, the start of the marks is noted and later entries are checked only
        // for having a mark.
        if (!request_.witness)
            return QString();
        const WitnessParameters parameters = witnessParameters(body);
        // Parameters with no positive iteration count give an empty key, which is refused just as
        // a wrong passphrase is.
        const QByteArray key =
            parameters.iterations > 0
                ? deriveWitnessKey(*request_.witness, parameters.salt, parameters.iterations)
                : QByteArray();
        if (key.isEmpty() || witnessVerifier(key) != parameters.verifier)
            return QStringLiteral("给出的见证口令与这条见证记录不符：口令输错了，或者日志连同见证"
                                  "记录被人重写过");
        witnessKey_ = key;
        return QString();
    }

    // The engine's own check of the file's pages: the full one where the
    // file is small enough for it to take a moment, the quick one (no
    // comparison of indexes with their tables) on a large event.
    QString damagedPages() {
        // Up to 16384 pages the full integrity_check runs; above that, quick_check runs. Each
        // lists at most 20 problems.
        constexpr qint64 kFullCheckPages = 16384;
        Query pages(connection_, QStringLiteral("PRAGMA page_count"));
        pages.open();
        const QByteArray pragma = pages.scalarInteger() <= kFullCheckPages
                                      ? QByteArrayLiteral("PRAGMA integrity_check(20)")
                                      : QByteArrayLiteral("PRAGMA quick_check(20)");
        // Read row by row: on an encrypted file the check lists the pages it
        // could not read and then fails itself, and both are the answer.
        sqlite3* db = connection_.handle();
        // The raw handle is stepped row by row so that the rows read before a failure are kept.
        // The engine's error message is added after them.
        sqlite3_stmt* stmt = nullptr;
        QStringList problems;
        int rc = sqlite3_prepare_v2(db, pragma.constData(), -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            problems << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            // rc is reset so the loop keeps stepping. It ends on SQLITE_DONE or on an error, and
            // the error's text is kept.
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE)
            problems << QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        // Only the single row "ok" means the pages are sound. Any other answer, including an empty
        // one, is reported.
        if (problems == QStringList{QStringLiteral("ok")})
            return QString();
        return QStringLiteral("数据库文件有损坏的页，其中的记录不可信\n") +
               problems.join(QLatin1Char('\n'));
    }
    Connection& connection_;
    VerifyRequest request_;
    // Stays 0 until an entry's hash matches the noted fingerprint.
    qint64 expectedEntry_ = 0;
    QString expectedAt_;
    // The first entry that must carry a mark; 0 while the journal is unwitnessed.
    qint64 witnessFrom_ = 0;
    // Empty unless a passphrase was given and matched the witness entry's verifier.
    QByteArray witnessKey_;
    EntryReplay entries_;
};

} // namespace

QString startedOverWinners(const Verdict& verdict) {
    // Winners present when the journal began are named apart, since no entry shows how they were
    // drawn.
    return verdict.winnersAtStart > 0
               ? QStringLiteral("日志开始时已有 %1 名中奖者（他们是在日志开始之前抽出的，日志无法"
                                "证明他们的来历）")
                     .arg(verdict.winnersAtStart)
               : QString();
}

QString verdictText(const Verdict& verdict) {
    QStringList lines;
    if (verdict.ok) {
        lines << QStringLiteral("OK 日志共 %1 条，指纹 %2")
                     .arg(verdict.entries)
                     .arg(verdict.fingerprint);
        if (verdict.expectedEntry > 0)
            lines << QStringLiteral("记下的指纹 %1 是日志第 %2 条记录（%3）的指纹，此后的记录完整")
                         .arg(verdict.expected)
                         .arg(verdict.expectedEntry)
                         .arg(verdict.expectedAt);
        // The note on earlier entries depends on where the witnessing began. From entry 1 there is
        // none; from 2 it names entry 1; from 5 it names entries 1 to 4.
        if (verdict.witnessChecked)
            lines << QStringLiteral("见证口令核对通过：第 %1 至 %2 条记录带有正确的见证签名%3")
                         .arg(verdict.witnessFrom)
                         .arg(verdict.entries)
                         .arg(verdict.witnessFrom > 2
                                  ? QStringLiteral("（第 1 至 %1 条写于开始使用见证口令之前）")
                                        .arg(verdict.witnessFrom - 1)
                              : verdict.witnessFrom == 2
                                  ? QStringLiteral("（第 1 条写于开始使用见证口令之前）")
                                  : QString());
        else if (verdict.witnessFrom > 0)
            lines << QStringLiteral(
                         "没有给出见证口令（--witness）：此日志自第 %1 条起带有见证签名，但这些"
                         "签名没有核对，因此无法排除有人按公开的算法重写了日志（改动、增删记录"
                         "后重算全部散列）。请用 --witness 给出见证口令再校验。")
                         .arg(verdict.witnessFrom);
        if (!verdict.employeesNotCovered.isEmpty())
            lines << verdict.employeesNotCovered;
    } else if (verdict.brokenAt > 0) {
        lines << QStringLiteral("校验未通过：日志第 %1 条：%2")
                     .arg(verdict.brokenAt)
                     .arg(verdict.reason);
    } else {
        lines << QStringLiteral("校验未通过：%1").arg(verdict.reason);
    }
    // Winners at start, outside changes and list differences are added whether the check passed or
    // failed.
    if (verdict.winnersAtStart > 0)
        lines << startedOverWinners(verdict);
    for (const QString& change : verdict.externalChanges)
        lines << QStringLiteral("外部修改：") + change;
    lines << verdict.listChanges;
    return lines.join(QLatin1Char('\n'));
}

bool isFingerprint(const QString& text) {
    // Accepts 16 to 64 hex digits: from a noted 16-digit fingerprint up to a whole 64-digit hash.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{16,64}$"));
    return hex.match(text.trimmed()).hasMatch();
}

Verdict verify(Connection& connection, const VerifyRequest& request) {
    return Replay(connection, request).run();
}

namespace {

RecordedWinner recordedWinner(const EntryReplay::Winner& w) {
    return {w.row.number, w.row.name, w.row.company, w.department, w.at, w.fromWhiteList};
}

} // namespace

EventRecord eventRecord(Connection& connection) {
    // The record is built even when the check fails, from the entries replayed up to the break.
    // The verdict goes with it.
    Replay replay(connection);
    EventRecord record;
    record.verdict = replay.run();
    const EntryReplay& entries = replay.entries();
    record.lastReset = entries.lastReset();
    record.title = entries.title();
    std::map<int, size_t> byItem;
    const auto addItem = [&](int recNo, const QString& name, const QString& prize, int total) {
        // byItem maps an item's RecNo to its place in record.items, so the winners and the rest
        // can be filed under it.
        byItem[recNo] = record.items.size();
        record.items.push_back({recNo, name, prize, total, {}, {}, {}, entries.rangeText(recNo)});
    };
    if (entries.lists().known()) {
        // In drawing order: by the item's sequence, then its row.
        std::vector<std::pair<std::pair<int, int>, const lists::State::Item*>> order;
        // The item order is taken from the journal's own record of the items, sorted by (seq,
        // RecNo). A seq tie keeps the lower RecNo first.
        for (const auto& [recNo, item] : entries.lists().items())
            order.push_back({{item.seq, recNo}, &item});
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, item] : order)
            addItem(key.second, item->name, item->prize, item->total);
    } else {
        // A journal from before it recorded the items.
        Query items(connection, QStringLiteral("select RecNo, ItemName, Awards, SumNumber from "
                                               "AwardItem order by iSeq, RecNo"));
        for (items.open(); !items.eof(); items.next())
            addItem(items.value(0).toInt(), items.value(1).toString(), items.value(2).toString(),
                    items.value(3).toInt());
    }
    const auto itemFor = [&](int recNo, const QString& name,
                             const QString& prize) -> RecordedItem& {
        auto it = byItem.find(recNo);
        // An item a winner names but that no longer exists is added at the end with a total of 0.
        // For item 7, this gives "已删除的奖项（7）", or "<name>（已删除的奖项）" when the entry kept the name.
        if (it == byItem.end()) {
            addItem(recNo,
                    name.isEmpty() ? QStringLiteral("已删除的奖项（%1）").arg(recNo)
                                   : QStringLiteral("%1（已删除的奖项）").arg(name),
                    prize, 0);
            it = byItem.find(recNo);
        }
        // The index is looked up again after addItem, so the reference is taken from record.items
        // as it stands after the push.
        return record.items[it->second];
    };
    const auto nameOf = [&](int recNo, const QString& fallback) {
        const auto it = byItem.find(recNo);
        return it == byItem.end() ? fallback : record.items[it->second].name;
    };
    // The winners as the journal records them, in the order they were drawn.
    for (const auto& [recNo, w] : entries.winners())
        itemFor(w.row.item, w.itemName, w.prize).winners.push_back(recordedWinner(w));
    for (const EntryReplay::Removal& removed : entries.removals())
        itemFor(removed.row.item, QString(), QString())
            .removals.push_back({removed.row.number, removed.row.name, removed.at});
    for (const EntryReplay::Absence& absent : entries.absences())
        itemFor(absent.row.item, QString(), QString())
            .absences.push_back({absent.row.number, absent.row.name, absent.at,
                                 absent.redrawn.number, absent.redrawn.name});
    for (const EntryReplay::Reset& reset : entries.resets()) {
        RecordedReset shown{reset.at, {}};
        for (const EntryReplay::Winner& w : reset.erased)
            shown.erased.push_back(
                {nameOf(w.row.item, w.itemName.isEmpty() ? QStringLiteral("奖项 %1").arg(w.row.item)
                                                         : w.itemName),
                 recordedWinner(w)});
        record.resets.push_back(std::move(shown));
    }
    return record;
}

} // namespace tombolix::journal
