/*
 * Keeps, for each prize item, who may win it, as rows of a company and a department where an empty
 * field stands for any. AwardRange tests one person against its rows, counts the people it admits
 * over the groups that peopleGroups builds from EmpNo, and turns its rows into the journal's JSON
 * and into a text people read. The awardrange functions create the table only on a file that can
 * be written, and read an item's rows in RecNo order. They replace those rows in one transaction,
 * journaling them when they changed, and journal a range found before a draw when it differs from
 * the last one journaled.
 */
#include "store/AwardRange.h"

#include "platform/Database.h"
#include "store/Journal.h"

#include <QPair>
#include <QSet>
#include <sqlite3.h>

namespace tombolix {

// A row matches when each of its two fields is empty or equal. For example, the row ("", "财务部")
// admits ("A厂", "财务部") and ("B厂", "财务部") but not ("A厂", "生产部").
bool AwardRange::admits(const QString& company, const QString& department) const {
    if (rows.empty())
        return true;
    for (const Row& row : rows)
        if ((row.company.isEmpty() || row.company == company) &&
            (row.department.isEmpty() || row.department == department))
            return true;
    return false;
}

int AwardRange::admittedCount(const std::vector<Group>& groups) const {
    // Looked up, not matched row by row: a picker's range can name every
    // department of a large employee list.
    QSet<QString> companies;
    QSet<QString> departments;
    QSet<QPair<QString, QString>> pairs;
    for (const Row& row : rows) {
        if (row.company.isEmpty() && row.department.isEmpty())
            return AwardRange().admittedCount(groups);
        // Rows are sorted into three lookups: company only, department only, or both.
        if (row.department.isEmpty())
            companies.insert(row.company);
        else if (row.company.isEmpty())
            departments.insert(row.department);
        else
            pairs.insert(qMakePair(row.company, row.department));
    }
    int count = 0;
    // Each group is added at most once, however many rows admit it. With rows (A, "") and ("",
    // 财务部), the group (A, 财务部, 5 people) adds 5, not 10.
    for (const Group& group : groups)
        if (rows.empty() || companies.contains(group.company) ||
            departments.contains(group.department) ||
            pairs.contains(qMakePair(group.company, group.department)))
            count += group.people;
    return count;
}

QJsonArray AwardRange::toJson() const {
    QJsonArray array;
    for (const Row& row : rows)
        array.append(QJsonArray{row.company, row.department});
    return array;
}

// QJsonArray::at past the end yields an undefined value whose toString is empty, so a row shorter
// than two entries stores empty fields, which admit any company or department.
AwardRange AwardRange::fromJson(const QJsonArray& array) {
    AwardRange range;
    for (const QJsonValue& value : array) {
        const QJsonArray row = value.toArray();
        range.rows.push_back({row.at(0).toString(), row.at(1).toString()});
    }
    return range;
}

QString AwardRange::describe() const {
    QStringList parts;
    for (const Row& row : rows) {
        if (row.department.isEmpty())
            parts << row.company;
        else if (row.company.isEmpty())
            parts << row.department + QStringLiteral("（各工厂）");
        else
            parts << row.company + QLatin1Char(' ') + row.department;
    }
    // Rows are joined with "、" in stored order. A range with no rows gives the empty text.
    return parts.join(QStringLiteral("、"));
}

namespace awardrange {

namespace {

// The table name is compared without regard to case, so a table that another program created as
// "awardrange" is also found.
bool exists(Connection& connection) {
    Query table(connection, QStringLiteral("select count(*) from sqlite_master where type = "
                                           "'table' and name = 'AwardRange' collate nocase"));
    table.open();
    return table.scalarInteger() > 0;
}

} // namespace

void ensure(Connection& connection) {
    // On a read-only main database nothing is created, and read then returns an open range for
    // every item.
    if (exists(connection) || sqlite3_db_readonly(connection.handle(), "main") == 1)
        return;
    connection.executeScript(QStringLiteral(R"(
create table if not exists AwardRange (
  RecNo integer primary key autoincrement,
  ItemRecNo integer,
  CompCode text(100),
  DartNo text(50));
)"));
}

AwardRange read(Connection& connection, int itemRecNo) {
    AwardRange range;
    if (!exists(connection))
        return range;
    // itemRecNo is an int, so the text placed in the query holds only digits and an optional minus
    // sign.
    Query query(connection, QStringLiteral("select CompCode, DartNo from AwardRange where "
                                           "ItemRecNo = %1 order by RecNo")
                                .arg(itemRecNo));
    for (query.open(); !query.eof(); query.next())
        range.rows.push_back({query.value(0).toString(), query.value(1).toString()});
    return range;
}

void write(Connection& connection, int itemRecNo, const AwardRange& range) {
    ensure(connection);
    Transaction transaction(connection);
    // The comparison must come before the delete, inside the same transaction, or read would see
    // the rows written here and never report a change.
    const bool changed = read(connection, itemRecNo) != range;
    connection.execute(QStringLiteral("delete from AwardRange where ItemRecNo = ?"), {itemRecNo});
    for (const AwardRange::Row& row : range.rows)
        connection.execute(
            QStringLiteral("insert into AwardRange (ItemRecNo, CompCode, DartNo) values (?, ?, ?)"),
            {itemRecNo, row.company, row.department});
    // The last argument is false here and true in noteFound, which the header describes as
    // entering a range "as found".
    if (changed && journal::exists(connection))
        journal::appendRange(connection, itemRecNo, range.toJson(), false);
    transaction.commit();
}

void noteFound(Connection& connection, int itemRecNo, const AwardRange& range) {
    if (sqlite3_db_readonly(connection.handle(), "main") == 1 || !journal::exists(connection))
        return;
    const std::optional<QJsonArray> journaled = journal::journaledRange(connection, itemRecNo);
    // When the journal holds a range for the item, nothing is entered if it equals this one. When
    // it holds none, nothing is entered for an open range, and a limited one is entered.
    if (journaled ? AwardRange::fromJson(*journaled) == range : !range.limited())
        return;
    journal::appendRange(connection, itemRecNo, range.toJson(), true);
}

std::vector<AwardRange::Group> peopleGroups(Connection& connection) {
    // A person listed on several rows (an import run twice) stands where
    // their first row puts them. The person is told apart by the texts of
    // number and company as the draw's pool tells them apart: a missing
    // value is the empty text, the number 42 the text "42".
    Query query(connection, QStringLiteral(R"(
select cast(ifnull(CompCode, '') as text), cast(ifnull(DartNo, '') as text), count(*) from EmpNo
where RecNo in (select min(RecNo) from EmpNo
                group by cast(ifnull(EmpCode, '') as text), cast(ifnull(CompCode, '') as text))
group by 1, 2 order by 1, 2)"));
    std::vector<AwardRange::Group> groups;
    // Each result row is one company and department pair, with the number of distinct people on it
    // from count(*), already sorted by company, then department.
    for (query.open(); !query.eof(); query.next())
        groups.push_back(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toInt()});
    return groups;
}

} // namespace awardrange

} // namespace tombolix
