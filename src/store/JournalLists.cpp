/*
 * Keeps a replayable picture of the white list, black list and prize items, so journal entries can
 * be checked against the tables. snapshot reads the three tables into one JSON object, and
 * digestOf hashes it. State::take loads a snapshot, and changeItem and change then apply each
 * recorded edit row by row. The comparison methods report where the replayed state and the tables
 * part, as Chinese text. Every State method except take does nothing, or reports nothing, until
 * take has run once.
 */
#include "store/JournalLists.h"

#include "platform/Database.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace tombolix::journal::lists {

namespace {

// The 0x1f separator keeps fields apart, so number "12" with company "3" cannot give the same key
// as number "1" with company "23".
QString key(const QString& number, const QString& company) {
    return number + QChar(0x1f) + company;
}

// The white list is keyed per item as well, because one person may be on it for several items. The
// item comes from the sTime column.
QString whiteKey(const QString& number, const QString& company, qint64 item) {
    return key(number, company) + QChar(0x1f) + QString::number(item);
}

// Builds one JSON array per row, in the query's column order. Integer columns stay numbers and
// every other value becomes its text, so a snapshot read twice from unchanged tables gives the
// same JSON.
QJsonArray rows(Connection& connection, const QString& sql) {
    QJsonArray out;
    Query query(connection, sql);
    for (query.open(); !query.eof(); query.next()) {
        QJsonArray row;
        for (int i = 0; i < query.fieldNames().size(); ++i) {
            const QVariant value = query.value(i);
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                row.append(value.toLongLong());
            else
                row.append(value.toString());
        }
        out.append(row);
    }
    return out;
}

// Keys of the snapshot's rows: white rows by person and item, black rows by
// person.
std::multiset<QString> keysOf(const QJsonArray& list, bool white) {
    // A multiset keeps duplicates, so a person listed twice differs from one listed once. The
    // column positions follow the selects in snapshot: white rows are number, name, sTime,
    // company; black rows are number, name, company.
    std::multiset<QString> keys;
    for (const QJsonValue& value : list) {
        const QJsonArray row = value.toArray();
        keys.insert(
            white ? whiteKey(row.at(0).toString(), row.at(3).toString(), row.at(2).toInteger())
                  : key(row.at(0).toString(), row.at(2).toString()));
    }
    return keys;
}

// Splits a key back into number, company and, for white keys, item. The company part is left out
// when it is empty.
QString personOf(const QString& key, bool white) {
    const QStringList parts = key.split(QChar(0x1f));
    QString text = QStringLiteral("工号 %1").arg(parts.value(0));
    if (!parts.value(1).isEmpty())
        text += QStringLiteral(" 公司 %1").arg(parts.value(1));
    if (white)
        text += QStringLiteral("（奖项 %1）").arg(parts.value(2));
    return text;
}

void describe(QStringList& out, const std::multiset<QString>& was, const std::multiset<QString>& is,
              bool white) {
    // Reports each key whose count rose as added, and each key whose count fell as deleted. The
    // contains check stops the multiset's repeated keys from giving repeated lines. For example,
    // was {A} against is {A, A, B} gives one addition for A and one for B.
    const QString list = white ? QStringLiteral("白名单") : QStringLiteral("黑名单");
    for (const QString& k : is)
        if (was.count(k) < is.count(k) &&
            !out.contains(list + QStringLiteral("增加 ") + personOf(k, white)))
            out << list + QStringLiteral("增加 ") + personOf(k, white);
    for (const QString& k : was)
        if (is.count(k) < was.count(k) &&
            !out.contains(list + QStringLiteral("删除 ") + personOf(k, white)))
            out << list + QStringLiteral("删除 ") + personOf(k, white);
}

} // namespace

// Each table is read in RecNo order and every column goes through ifnull. This keeps the rows and
// their types fixed, so digestOf is stable for unchanged data.
QJsonObject snapshot(Connection& connection) {
    return QJsonObject{
        {QStringLiteral("white"),
         rows(connection, QStringLiteral("select ifnull(sNo, ''), ifnull(sName, ''), "
                                         "ifnull(sTime, 0), ifnull(sCompCode, ''), "
                                         "ifnull(sDartNo, '') from Award order by RecNo"))},
        {QStringLiteral("black"),
         rows(connection, QStringLiteral("select ifnull(sNo, ''), ifnull(sName, ''), "
                                         "ifnull(sCompCode, ''), ifnull(sDartNo, '') from "
                                         "AwardBlank order by RecNo"))},
        {QStringLiteral("items"),
         rows(connection, QStringLiteral("select RecNo, ifnull(iSeq, 0), ifnull(ItemName, ''), "
                                         "ifnull(Awards, ''), ifnull(SumNumber, 0) from "
                                         "AwardItem order by RecNo"))}};
}

// The digest is SHA-256 over the compact JSON, as 64 lowercase hex digits. Any change to a row, to
// row order or to a column value changes it.
QString digestOf(const QJsonObject& snapshot) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(snapshot).toJson(QJsonDocument::Compact),
                                 QCryptographicHash::Sha256)
            .toHex());
}

// Maps RecNo to seq, name, prize and total. If a RecNo appears twice, the later row wins.
static std::map<int, State::Item> itemsOf(const QJsonArray& list) {
    std::map<int, State::Item> items;
    for (const QJsonValue& value : list) {
        const QJsonArray row = value.toArray();
        items[int(row.at(0).toInteger())] = {int(row.at(1).toInteger()), row.at(2).toString(),
                                             row.at(3).toString(), int(row.at(4).toInteger())};
    }
    return items;
}

// Sets the whole state from a snapshot and marks it known. Until then, the replay methods ignore
// edits, because there is nothing to apply them to.
void State::take(const QJsonObject& snapshot) {
    white_ = keysOf(snapshot.value(QStringLiteral("white")).toArray(), true);
    black_ = keysOf(snapshot.value(QStringLiteral("black")).toArray(), false);
    items_ = itemsOf(snapshot.value(QStringLiteral("items")).toArray());
    known_ = true;
}

// Replays one AwardItem write. An empty before means an insert, and an empty after means a delete.
// toVariant().toLongLong() accepts the number whether the JSON holds it as a number or as text.
void State::changeItem(const QJsonObject& before, const QJsonObject& after) {
    if (!known_)
        return;
    const auto number = [](const QJsonObject& row, const char* field) {
        return int(row.value(QLatin1String(field)).toVariant().toLongLong());
    };
    if (!before.isEmpty())
        items_.erase(number(before, "RecNo"));
    if (!after.isEmpty())
        items_[number(after, "RecNo")] = {
            number(after, "iSeq"), after.value(QStringLiteral("ItemName")).toString(),
            after.value(QStringLiteral("Awards")).toString(), number(after, "SumNumber")};
}

// Returns only the first difference found. Fields are checked per row in this order: an unknown
// row, then name, prize, total and seq. Rows the journal holds but the table lacks are checked
// last. An empty result means the table matches, or that the state is not yet known.
QString State::itemDifference(Connection& connection) const {
    if (!known_)
        return QString();
    const std::map<int, Item> now = itemsOf(
        rows(connection, QStringLiteral("select RecNo, ifnull(iSeq, 0), ifnull(ItemName, ''), "
                                        "ifnull(Awards, ''), ifnull(SumNumber, 0) from "
                                        "AwardItem order by RecNo")));
    for (const auto& [recNo, item] : now) {
        const auto it = items_.find(recNo);
        if (it == items_.end())
            return QStringLiteral("AwardItem 中的奖项“%1”（第 %2 行）不是日志记下的奖项")
                .arg(item.name)
                .arg(recNo);
        const Item& was = it->second;
        if (was.name != item.name)
            return QStringLiteral("AwardItem 第 %1 行的奖项名称是“%2”，日志记下的是“%3”")
                .arg(recNo)
                .arg(item.name, was.name);
        if (was.prize != item.prize)
            return QStringLiteral("奖项“%1”在 AwardItem 中的奖品是“%2”，日志记下的是“%3”")
                .arg(was.name, item.prize, was.prize);
        if (was.total != item.total)
            return QStringLiteral("奖项“%1”在 AwardItem 中共 %2 名，日志记下的是 %3 名")
                .arg(was.name)
                .arg(item.total)
                .arg(was.total);
        if (was.seq != item.seq)
            return QStringLiteral("奖项“%1”在 AwardItem 中的排序是 %2，日志记下的是 %3")
                .arg(was.name)
                .arg(item.seq)
                .arg(was.seq);
    }
    for (const auto& [recNo, item] : items_)
        if (!now.count(recNo))
            return QStringLiteral("日志记下的奖项“%1”（第 %2 行）不在 AwardItem 中")
                .arg(item.name)
                .arg(recNo);
    return QString();
}

// Removes just one occurrence of the before key, using an iterator erase rather than erase by key.
// A duplicate row then survives the deletion of its twin.
void State::change(bool white, const QJsonObject& before, const QJsonObject& after) {
    if (!known_)
        return;
    std::multiset<QString>& list = white ? white_ : black_;
    const auto keyOf = [white](const QJsonObject& row) {
        const QString number = row.value(QStringLiteral("sNo")).toString();
        const QString company = row.value(QStringLiteral("sCompCode")).toString();
        return white ? whiteKey(number, company,
                                row.value(QStringLiteral("sTime")).toVariant().toLongLong())
                     : key(number, company);
    };
    if (!before.isEmpty()) {
        const auto it = list.find(keyOf(before));
        if (it != list.end())
            list.erase(it);
    }
    if (!after.isEmpty())
        list.insert(keyOf(after));
}

// The item is compared as written in sTime, so a person listed for item 2 is not on the white list
// for item 3.
bool State::onWhiteList(const QString& number, const QString& company, int item) const {
    return white_.count(whiteKey(number, company, item)) > 0;
}

bool State::onBlackList(const QString& number, const QString& company) const {
    return black_.count(key(number, company)) > 0;
}

// Unlike itemDifference, this gathers every difference in the white list, black list and items
// into a single line joined by "；". An item whose only change is its seq is still listed as
// changed.
QString State::differenceTo(const QJsonObject& snapshot) const {
    QStringList out;
    describe(out, white_, keysOf(snapshot.value(QStringLiteral("white")).toArray(), true), true);
    describe(out, black_, keysOf(snapshot.value(QStringLiteral("black")).toArray(), false), false);
    const std::map<int, Item> items = itemsOf(snapshot.value(QStringLiteral("items")).toArray());
    for (const auto& [recNo, item] : items) {
        const auto it = items_.find(recNo);
        if (it == items_.end())
            out << QStringLiteral("增加奖项“%1”（奖品 %2，共 %3 名）")
                       .arg(item.name, item.prize)
                       .arg(item.total);
        else if (it->second.name != item.name || it->second.prize != item.prize ||
                 it->second.total != item.total || it->second.seq != item.seq)
            out << QStringLiteral("奖项“%1”（奖品 %2，共 %3 名）改为“%4”（奖品 %5，共 %6 名）")
                       .arg(it->second.name, it->second.prize)
                       .arg(it->second.total)
                       .arg(item.name, item.prize)
                       .arg(item.total);
    }
    for (const auto& [recNo, item] : items_)
        if (!items.count(recNo))
            out << QStringLiteral("删除奖项“%1”").arg(item.name);
    return out.join(QStringLiteral("；"));
}

// Covers only the white and black lists, not the items. It gives one line per list that differs,
// and an empty result when both match.
QStringList State::listDifferences(const QJsonObject& snapshot) const {
    QStringList lines;
    for (const bool white : {true, false}) {
        QStringList out;
        describe(
            out, white ? white_ : black_,
            keysOf(
                snapshot.value(white ? QStringLiteral("white") : QStringLiteral("black")).toArray(),
                white),
            white);
        if (!out.isEmpty())
            lines << QStringLiteral("%1与日志最后记下的不同：%2")
                         .arg(white ? QStringLiteral("白名单") : QStringLiteral("黑名单"),
                              out.join(QStringLiteral("；")));
    }
    return lines;
}

} // namespace tombolix::journal::lists
