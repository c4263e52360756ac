/*
 * Reads what the operator's console shows beside the draw: the latest winners with their
 * departments, the items still open, and the journal's latest entries as short Chinese lines. Each
 * read is capped by `limit` and ordered newest first by RecNo, except the open items, which come
 * in drawing order. recentWinners does not read departments from AwardList; it first collects them
 * from the same number of newest winner entries in the journal, keyed by the winner's AwardList
 * RecNo, and joins them in memory. In a file without a journal, departments are empty and the tail
 * has no entries.
 */
#include "store/EventGlance.h"

#include "store/Journal.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tombolix::glance {

namespace {
// A winner's department lives only in the journal's winner entries; the
// entries of the same last winners are a bounded read, where a lookup in
// the employees would walk them all.
QHash<qint64, QString> departmentsOfLastWinners(Connection& connection, int limit) {
    // Keyed by element 0 of each entry's winner array, which the journal writes as the AwardList
    // RecNo, so recentWinners can look rows up by their RecNo.
    QHash<qint64, QString> departments;
    // Without a journal every winner's department comes out empty, and no query touches the
    // missing table.
    if (!journal::exists(connection))
        return departments;
    Query entries(connection, QStringLiteral("select Body from Journal where Kind = '%1' "
                                             "order by RecNo desc limit %2")
                                  .arg(journal::kind::kWinner)
                                  .arg(limit));
    // This uses the same limit as the AwardList read. A winner whose entry lies beyond the newest
    // `limit` winner entries, for example after removals or redraws, gets no department here.
    for (entries.open(); !entries.eof(); entries.next()) {
        const QJsonObject body =
            QJsonDocument::fromJson(entries.value(0).toString().toUtf8()).object();
        // An entry without a winner array gives an undefined value at index 0, which toInteger
        // turns into key 0.
        const qint64 recNo = body.value(QStringLiteral("winner")).toArray().at(0).toInteger();
        departments.insert(recNo, body.value(QStringLiteral("department")).toString());
    }
    return departments;
}

// Any kind missing from the table shows as its raw kind string, because value() falls back to the
// key itself.
QString kindText(const QString& kind) {
    using namespace journal::kind;
    // Static, so the table is built once on first call and shared by all later calls.
    static const QHash<QString, QString> texts{
        {kBegun, QStringLiteral("日志开始")},
        {kWinner, QStringLiteral("中奖")},
        {kRemoval, QStringLiteral("删除中奖者")},
        {kAbsent, QStringLiteral("缺席补抽")},
        {kReset, QStringLiteral("重新开始抽奖")},
        {kImport, QStringLiteral("导入员工")},
        {kImportBegun, QStringLiteral("开始导入员工")},
        {kEmployeesCleared, QStringLiteral("清空员工")},
        {kEmployee, QStringLiteral("修改员工")},
        {kEmployeesFound, QStringLiteral("员工资料记录")},
        {kWhiteList, QStringLiteral("修改白名单")},
        {kBlackList, QStringLiteral("修改黑名单")},
        {kWhiteListSwitch, QStringLiteral("白名单开关")},
        {kListsFound, QStringLiteral("名单记录")},
        {kItem, QStringLiteral("修改奖项")},
        {kTitle, QStringLiteral("活动标题")},
        {kExternalChange, QStringLiteral("外部修改")},
        {kWitness, QStringLiteral("见证口令")},
        {kRange, QStringLiteral("可抽范围")},
        {kStartCheck, QStringLiteral("启动核查未通过，继续抽奖")},
    };
    return texts.value(kind, kind);
}

// Only winner and employees-found entries need their body parsed. Every other kind shows its
// caption alone, and no JSON is read for it.
QString entryText(const QString& kind, const QString& bodyText) {
    QString text = kindText(kind);
    if (kind != journal::kind::kWinner && kind != journal::kind::kEmployeesFound)
        return text;
    const QJsonObject body = QJsonDocument::fromJson(bodyText.toUtf8()).object();
    // An employees-found entry whose body says outside = true gets its own caption instead of the
    // table's.
    if (kind == journal::kind::kEmployeesFound)
        return body.value(QStringLiteral("outside")).toBool() ? QStringLiteral("外部修改员工资料")
                                                              : text;
    // Elements 1 and 2 are the number and name, in winnerArray's order. For example, a body with
    // winner [12, "A001", "N", 3, "X"] and itemName "一等奖" reads "中奖 A001 N (一等奖)".
    const QJsonArray winner = body.value(QStringLiteral("winner")).toArray();
    return text + QStringLiteral(" %1 %2 (%3)")
                      .arg(winner.at(1).toString(), winner.at(2).toString(),
                           body.value(QStringLiteral("itemName")).toString());
}
} // namespace

// AwardList.sTime holds the item's RecNo, so the left join adds the item name. A winner whose item
// row is gone is still listed, with an empty item.
std::vector<Winner> recentWinners(Connection& connection, int limit) {
    const QHash<qint64, QString> departments = departmentsOfLastWinners(connection, limit);
    Query rows(connection, QStringLiteral("select AwardList.RecNo, sNo, sName, ItemName "
                                          "from AwardList left join AwardItem "
                                          "on AwardItem.RecNo = AwardList.sTime "
                                          "order by AwardList.RecNo desc limit %1")
                               .arg(limit));
    std::vector<Winner> winners;
    // Number, name and department are trimmed, and the item name is kept as stored. A RecNo
    // missing from the departments hash yields an empty string.
    for (rows.open(); !rows.eof(); rows.next())
        winners.push_back({rows.value(1).toString().trimmed(), rows.value(2).toString().trimmed(),
                           departments.value(rows.value(0).toLongLong()).trimmed(),
                           rows.value(3).toString()});
    return winners;
}

// Only items with IsExec = 0 are listed, ordered by iSeq and then RecNo so equal iSeq values still
// come in a fixed order. total is SumNumber and drawn is ExcNum.
std::vector<Item> openItems(Connection& connection) {
    Query rows(connection, QStringLiteral("select RecNo, ItemName, Awards, SumNumber, ExcNum "
                                          "from AwardItem where IsExec = 0 "
                                          "order by iSeq, RecNo"));
    std::vector<Item> items;
    for (rows.open(); !rows.eof(); rows.next())
        items.push_back({rows.value(0).toInt(), rows.value(1).toString(), rows.value(2).toString(),
                         rows.value(3).toInt(), rows.value(4).toInt()});
    return items;
}

// Returns each entry's stored At text unchanged beside its rendered kind text. The existence check
// keeps a file without a journal from failing the query.
std::vector<Entry> journalTail(Connection& connection, int limit) {
    std::vector<Entry> entries;
    if (!journal::exists(connection))
        return entries;
    Query rows(connection,
               QStringLiteral("select At, Kind, Body from Journal order by RecNo desc limit %1")
                   .arg(limit));
    for (rows.open(); !rows.eof(); rows.next())
        entries.push_back({rows.value(0).toString(),
                           entryText(rows.value(1).toString(), rows.value(2).toString())});
    return entries;
}

} // namespace tombolix::glance
