#include "store/Journal.h"

#include "platform/Database.h"
#include "platform/MessageBox.h"
#include "store/EmployeeDigest.h"
#include "store/JournalEmployees.h"
#include "store/JournalLists.h"
#include "store/JournalWitness.h"
#include "store/Statements.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sqlite3.h>

namespace tombolix::journal {

namespace {

// Integers and booleans become JSON numbers, so true is stored as 1. Doubles stay numbers, and any
// other non-null type is stored as its string form.
QJsonValue jsonOf(const QVariant& value) {
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    default:
        return QJsonValue(value.toString());
    }
}

QJsonObject rowObject(const QStringList& fields, const QVariantList& values) {
    QJsonObject row;
    // Stops at the shorter of the two lists, so surplus names or values are dropped.
    for (int i = 0; i < fields.size() && i < values.size(); ++i)
        row.insert(fields[i], jsonOf(values[i]));
    return row;
}

QJsonArray winnerArray(const WinnerRow& row) {
    // The order is fixed, and readers depend on it. Element 0 is the AwardList RecNo, 1 the
    // number, 2 the name, 3 the item RecNo and 4 the company.
    return QJsonArray{row.recNo, row.number, row.name, row.item, row.company};
}

// A row added, deleted or changed: the row as it was and as it is.
QJsonObject rowChange(const QStringList& fields, const QVariantList& before,
                      const QVariantList& after) {
    QJsonObject body;
    // An empty before means added, and an empty after means deleted. If both are empty, the entry
    // reads as added, with neither side stored.
    body.insert(QStringLiteral("change"), before.isEmpty()  ? QStringLiteral("added")
                                          : after.isEmpty() ? QStringLiteral("deleted")
                                                            : QStringLiteral("changed"));
    if (!before.isEmpty())
        body.insert(QStringLiteral("before"), rowObject(fields, before));
    if (!after.isEmpty())
        body.insert(QStringLiteral("after"), rowObject(fields, after));
    return body;
}

// The time of an entry: local time with its offset, to the millisecond.
QString now() {
    const QDateTime local = QDateTime::currentDateTime();
    // The moment stays the same, but the value gets an explicit offset, so ISODateWithMs writes
    // it, for example +08:00, after the milliseconds.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

void append(Connection& connection, const QString& kind, const QJsonObject& body) {
    // Writing into a file without the table throws an engine-style error instead. ensure is what
    // creates the table.
    if (!exists(connection))
        throw DbError(QStringLiteral("no such table: %1").arg(kTable));
    // Within a write transaction, so no other writer can take the same place
    // in the chain between reading its end and adding to it.
    Transaction transaction(connection);
    Query last(connection,
               QStringLiteral("select RecNo, Hash from Journal order by RecNo desc limit 1"));
    last.open();
    // The first entry gets RecNo 1 and the fixed starting hash. Each later entry is last + 1 and
    // chains to the last entry's hash, for example RecNo 7 with entry 6's Hash as PrevHash.
    const qint64 recNo = last.isEmpty() ? 1 : last.value(0).toLongLong() + 1;
    const QString previous = last.isEmpty() ? firstPreviousHash() : last.value(1).toString();
    const QString at = now();
    // The hashed body text is exactly the stored text, so the hash can be recomputed from the row
    // alone. QJsonObject writes its keys in sorted order.
    const QString text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    const QString hash = entryHash(recNo, at, kind, text, previous);
    connection.execute(QStringLiteral("insert into Journal (RecNo, At, Kind, Body, PrevHash, Hash) "
                                      "values (?, ?, ?, ?, ?, ?)"),
                       {recNo, at, kind, text, previous, hash});
    markEntry(connection, recNo, hash);
    // Only after the commit do the number, chain link and insert become visible together.
    transaction.commit();
}

} // namespace

QString firstPreviousHash() {
    // The previous hash of the chain's first entry. It has 64 characters, the length of the hex
    // digests entryHash returns.
    return QString(64, QLatin1Char('0'));
}

QString entryHash(qint64 recNo, const QString& at, const QString& kind, const QString& body,
                  const QString& previousHash) {
    // Fields are joined by newlines in a fixed order, with RecNo in decimal. A checker must join
    // them the same way, then hash the UTF-8 bytes, to get the same digest.
    const QString text = QString::number(recNo) + QLatin1Char('\n') + at + QLatin1Char('\n') +
                         kind + QLatin1Char('\n') + body + QLatin1Char('\n') + previousHash;
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool exists(Connection& connection) {
    // Looks the table up in sqlite_master, matching the name without regard to case.
    Query table(connection, QStringLiteral("select count(*) from sqlite_master where type = "
                                           "'table' and name = 'Journal' collate nocase"));
    table.open();
    return table.scalarInteger() > 0;
}

namespace {

int entryCount(Connection& connection) {
    Query entries(connection, QStringLiteral("select count(*) from Journal"));
    entries.open();
    return int(entries.scalarInteger());
}

int winnerCount(Connection& connection) {
    Query winners(connection, QStringLiteral("select count(*) from AwardList"));
    winners.open();
    return int(winners.scalarInteger());
}

// A journal begun over winners cannot tell how they were drawn: that is
// what a dropped or emptied journal would hide, so it is the operator's
// choice, and the journal's first entry says so for good.
bool beginOverWinners(int winners, bool tableThere) {
    // True only when the operator answers Yes. Any other answer leaves the file untouched through
    // ensure's throw.
    return MessageBox::show(
               QStringLiteral("系统提示"),
               QStringLiteral("数据库文件中已有 %1 名中奖者，但%2。\n"
                              "这可能是有人删除或清空了日志，又改动了中奖名单。\n\n"
                              "要从现在开始一个新的事件日志吗？新日志会注明“日志开始时已有 %1 "
                              "名中奖者”，核查和报告中都会看到。\n"
                              "选“否”则不使用这个文件，文件不作任何改动。")
                   .arg(winners)
                   .arg(tableThere ? QStringLiteral("它的事件日志是空的")
                                   : QStringLiteral("它没有事件日志")),
               MessageBox::Icon::Question, MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
}

} // namespace

// Declared ahead of ensure, which calls it, while its definition sits with the cached state
// further down.
void forgetTablesSeen();

void ensure(Connection& connection) {
    // A connection opened anew reads the tables again before its first
    // winner, and the employee list before its first draw.
    forgetTablesSeen();
    employees::forgetListSeen();
    // A read-only file gets no journal and no prompt. The cached state was still cleared above, so
    // nothing stale carries over.
    if (sqlite3_db_readonly(connection.handle(), "main") == 1)
        return;
    // A journal that already has entries needs nothing more. Only a missing or empty one goes on
    // to be begun.
    if (exists(connection) && entryCount(connection) > 0)
        return;
    const bool tableThere = exists(connection);
    const int winners = winnerCount(connection);
    // Refusal throws before any write, so the file stays exactly as it was.
    if (winners > 0 && !beginOverWinners(winners, tableThere))
        throw Error(QStringLiteral("没有开始新的事件日志，数据库文件没有改动，抽奖结果无法记录。"));
    Transaction transaction(connection);
    // Another copy of the program may have begun it while this one waited
    // for the write lock.
    if (exists(connection) && entryCount(connection) > 0)
        return;
    // An existing but empty table is reused. Only a missing one is created.
    if (!exists(connection))
        connection.executeScript(QStringLiteral(R"(
create table Journal (
  RecNo integer primary key autoincrement,
  At text not null,
  Kind text not null,
  Body text not null,
  PrevHash text not null,
  Hash text not null);
)"));
    // Every winner already in AwardList goes into the begun entry, in RecNo order. That marks them
    // as present before the journal began, so they cannot pass as drawn under it.
    QJsonArray begun;
    Query list(connection,
               QStringLiteral("select RecNo, sNo, sName, sTime, sCompcode from AwardList "
                              "order by RecNo"));
    for (list.open(); !list.eof(); list.next())
        begun.append(winnerArray({list.value(0).toLongLong(), list.value(1).toString(),
                                  list.value(2).toString(), list.value(3).toInt(),
                                  list.value(4).toString()}));
    const QJsonObject lists = lists::snapshot(connection);
    // The snapshot's digest here is the first one noteTables compares the tables against.
    append(connection, kind::kBegun,
           QJsonObject{{QStringLiteral("winners"), begun},
                       {QStringLiteral("lists"), lists},
                       {QStringLiteral("listsDigest"), lists::digestOf(lists)}});
    transaction.commit();
}

namespace {

// The entries that give the event's title: the title's own, and a winner's
// that carries it.
const QString& titledEntries() {
    // The like pattern finds winner entries whose body carries a title key. Compact JSON puts no
    // space after the colon.
    static const QString where =
        QStringLiteral("(Kind = '%1' or (Kind = '%2' and Body like '%\"title\":%'))")
            .arg(kind::kTitle, kind::kWinner);
    return where;
}

// Read in the journal's order, the search ends at the first entry that
// gives a title: the first winner's at the latest, near the journal's
// beginning, so it stays short however long the journal grows.
bool givesTitle(Connection& connection) {
    Query titled(connection,
                 QStringLiteral("select 1 from Journal where %1 limit 1").arg(titledEntries()));
    titled.open();
    return !titled.isEmpty();
}

} // namespace

void appendWinner(Connection& connection, const QString& number, const QString& company,
                  int itemRecNo, const WinnerOrigin& origin, const QString& title) {
    // Runs first, so any lists-found or external-change entry precedes this winner's entry in the
    // chain.
    noteExternalChanges(connection);
    // Reads the newest AwardList row for this number, company and item, which the caller must
    // already have inserted. When no row is found it throws, and nothing is journaled.
    Query record(connection, sql::selectLatestWinnerRow(number, company, itemRecNo));
    record.open();
    if (record.isEmpty())
        throw DbError(QStringLiteral("no Winner record of %1 to enter in the journal").arg(number));
    // A missing item leaves itemName and prize empty rather than failing the entry.
    Query item(
        connection,
        QStringLiteral("select ItemName, Awards from AwardItem where RecNo = %1").arg(itemRecNo));
    item.open();
    QJsonObject body{
        {QStringLiteral("winner"),
         winnerArray({record.value(0).toLongLong(), record.value(1).toString(),
                      record.value(2).toString(), record.value(3).toInt(),
                      record.value(4).toString()})},
        {QStringLiteral("itemName"), item.isEmpty() ? QString() : item.value(0).toString()},
        {QStringLiteral("prize"), item.isEmpty() ? QString() : item.value(1).toString()},
        {QStringLiteral("department"), origin.department},
        {QStringLiteral("from"),
         origin.fromWhiteList ? QStringLiteral("whiteList") : QStringLiteral("pool")},
        {QStringLiteral("couldWin"), origin.couldWin}};
    // Only where it is so: a winner's entry of an ordinary draw reads as it
    // always has.
    if (origin.redraw)
        body.insert(QStringLiteral("redraw"), true);
    // The first winner of a journal without a title carries the event's, so
    // the title a report prints is proven from the first draw on.
    if (!givesTitle(connection))
        body.insert(QStringLiteral("title"), title);
    append(connection, kind::kWinner, body);
}

std::vector<WinnerRow> winnerRowsOf(Connection& connection, const QString& number,
                                    const QString& company) {
    // Collects each AwardList row that sql::selectWinnerRowsOf returns, in winnerArray's field
    // order, before the caller deletes them.
    Query rows(connection, sql::selectWinnerRowsOf(number, company));
    std::vector<WinnerRow> found;
    for (rows.open(); !rows.eof(); rows.next())
        found.push_back({rows.value(0).toLongLong(), rows.value(1).toString(),
                         rows.value(2).toString(), rows.value(3).toInt(),
                         rows.value(4).toString()});
    return found;
}

void appendRemoval(Connection& connection, const QString& number, const QString& company,
                   const std::vector<WinnerRow>& removed, const std::map<int, int>& recounts) {
    QJsonArray rows;
    for (const WinnerRow& row : removed)
        rows.append(winnerArray(row));
    QJsonArray counts;
    // Each [item, count] pair is written in the map's ascending item order, so the same recounts
    // always give the same body and hash.
    for (const auto& [item, count] : recounts)
        counts.append(QJsonArray{item, count});
    append(connection, kind::kRemoval,
           QJsonObject{{QStringLiteral("number"), number},
                       {QStringLiteral("company"), company},
                       {QStringLiteral("removed"), rows},
                       {QStringLiteral("recount"), counts}});
}

void appendAbsence(Connection& connection, const WinnerRow& removed, const QString& department,
                   int recount, const QStringList& blackFields, const QVariantList& blackRow) {
    // Missing items give empty names, as for a winner's entry.
    Query item(connection, QStringLiteral("select ItemName, Awards from AwardItem where RecNo = %1")
                               .arg(removed.item));
    item.open();
    QJsonObject body{
        {QStringLiteral("absent"), winnerArray(removed)},
        {QStringLiteral("itemName"), item.isEmpty() ? QString() : item.value(0).toString()},
        {QStringLiteral("prize"), item.isEmpty() ? QString() : item.value(1).toString()},
        {QStringLiteral("department"), department},
        {QStringLiteral("recount"), recount},
        {QStringLiteral("listsDigest"), lists::digestOf(lists::snapshot(connection))}};
    // The black-list row is stored only when given. absenceBlackRows reads it back by its field
    // names.
    if (!blackRow.isEmpty())
        body.insert(QStringLiteral("blackList"), rowObject(blackFields, blackRow));
    append(connection, kind::kAbsent, body);
}

std::vector<QVariantList> absenceBlackRows(Connection& connection) {
    std::vector<QVariantList> rows;
    if (!exists(connection))
        return rows;
    // Only absences after the latest reset count. With no reset, max is null, and ifnull makes it
    // 0, so every absence counts.
    Query entries(connection,
                  QStringLiteral("select Body from Journal where Kind = '%1' and RecNo > "
                                 "(select ifnull(max(RecNo), 0) from Journal where Kind = '%2') "
                                 "order by RecNo")
                      .arg(kind::kAbsent, kind::kReset));
    for (entries.open(); !entries.eof(); entries.next()) {
        const QJsonObject row = QJsonDocument::fromJson(entries.value(0).toString().toUtf8())
                                    .object()
                                    .value(QStringLiteral("blackList"))
                                    .toObject();
        // Absences journaled without a black-list row are skipped.
        if (row.isEmpty())
            continue;
        // RecNo goes through QVariant because jsonOf stored it as a JSON number. The other four
        // values are strings in a fixed order, and a missing key gives an empty string.
        rows.push_back({row.value(QStringLiteral("RecNo")).toVariant().toLongLong(),
                        row.value(QStringLiteral("sNo")).toString(),
                        row.value(QStringLiteral("sName")).toString(),
                        row.value(QStringLiteral("sCompCode")).toString(),
                        row.value(QStringLiteral("sDartNo")).toString()});
    }
    return rows;
}

void appendReset(Connection& connection) {
    append(connection, kind::kReset, QJsonObject{});
}

void appendImport(Connection& connection, const QString& fileName, int rowsStored,
                  const QString& sha256, const QString& employees) {
    append(connection, kind::kImport,
           QJsonObject{{QStringLiteral("file"), fileName},
                       {QStringLiteral("rows"), rowsStored},
                       {QStringLiteral("sha256"), sha256},
                       {QStringLiteral("employees"), employees}});
}

void appendImportBegun(Connection& connection, const QString& fileName, const QString& sha256) {
    append(connection, kind::kImportBegun,
           QJsonObject{{QStringLiteral("file"), fileName}, {QStringLiteral("sha256"), sha256}});
}

void appendEmployeesCleared(Connection& connection, int rowsDeleted) {
    append(connection, kind::kEmployeesCleared,
           QJsonObject{{QStringLiteral("rows"), rowsDeleted},
                       {QStringLiteral("employees"), EmployeeDigest().text()}});
}

void appendEmployeeChange(Connection& connection, const QStringList& fields,
                          const QVariantList& before, const QVariantList& after,
                          const QString& employees) {
    // The employee digest is stored only when the caller passes a non-empty one.
    QJsonObject body = rowChange(fields, before, after);
    if (!employees.isEmpty())
        body.insert(QStringLiteral("employees"), employees);
    append(connection, kind::kEmployee, body);
}

void appendEmployeesFound(Connection& connection, const QString& employees, bool outside) {
    append(connection, kind::kEmployeesFound,
           QJsonObject{{QStringLiteral("employees"), employees},
                       {QStringLiteral("outside"), outside}});
}

namespace {

// A row of a list or the items added, deleted or changed, with the lists as
// the change leaves them, for the next draw to hold the tables against.
void appendRowChange(Connection& connection, const QString& entryKind, const QStringList& fields,
                     const QVariantList& before, const QVariantList& after) {
    QJsonObject body = rowChange(fields, before, after);
    // The digest is taken after the change, so the next noteTables finds the tables matching and
    // adds no entry of its own.
    body.insert(QStringLiteral("listsDigest"), lists::digestOf(lists::snapshot(connection)));
    append(connection, entryKind, body);
}

} // namespace

void appendListChange(Connection& connection, List list, const QStringList& fields,
                      const QVariantList& before, const QVariantList& after) {
    appendRowChange(connection, list == List::White ? kind::kWhiteList : kind::kBlackList, fields,
                    before, after);
}

void appendWhiteListSwitch(Connection& connection, bool on) {
    append(connection, kind::kWhiteListSwitch, QJsonObject{{QStringLiteral("on"), on}});
}

void appendRange(Connection& connection, int itemRecNo, const QJsonArray& rows, bool found) {
    QJsonObject body{{QStringLiteral("item"), itemRecNo}, {QStringLiteral("rows"), rows}};
    // The found key is present only when true, so an ordinary range entry has just item and rows.
    if (found)
        body.insert(QStringLiteral("found"), true);
    append(connection, kind::kRange, body);
}

std::optional<QJsonArray> journaledRange(Connection& connection, int itemRecNo) {
    // Read newest first, so the latest range journaled for the item wins. No match gives nullopt,
    // which is distinct from an empty rows array.
    Query entries(connection, QStringLiteral("select Body from Journal where Kind = %1 order by "
                                             "RecNo desc")
                                  .arg(sql::literal(kind::kRange)));
    for (entries.open(); !entries.eof(); entries.next()) {
        const QJsonObject body =
            QJsonDocument::fromJson(entries.value(0).toString().toUtf8()).object();
        if (body.value(QStringLiteral("item")).toInt() == itemRecNo)
            return body.value(QStringLiteral("rows")).toArray();
    }
    return std::nullopt;
}

namespace {

// Where the tables were last found as the journal has them, and the engine's
// count of commits by other connections then. While no other connection has
// written since, they can only have changed through this one, and every
// change the program makes to them is journaled: the whole lists need not
// be read again for every winner.
struct TablesSeen {
    // A cleared record has a null db, which no open connection's handle equals, so the next check
    // always reads the lists.
    const sqlite3* db = nullptr;
    QByteArray file;
    qint64 dataVersion = -1;
};

TablesSeen& tablesSeen() {
    // Only one record exists for the whole program. Checking a different connection or file
    // replaces it.
    static TablesSeen seen;
    return seen;
}

void noteTables(Connection& connection, bool external) {
    const qint64 version = dataVersion(connection);
    const QByteArray file = sqlite3_db_filename(connection.handle(), "main");
    // Only an external check may skip. A set-up check always compares the lists with the journal.
    if (external && tablesSeen().db == connection.handle() && tablesSeen().file == file &&
        tablesSeen().dataVersion == version)
        return;
    // Cleared before reading, so if anything below throws, the next call compares afresh.
    tablesSeen() = {};
    // Only these kinds carry a listsDigest. The newest of them holds the lists as the journal last
    // knew them.
    Query last(connection,
               QStringLiteral("select Body from Journal where Kind in ('%1', '%2', "
                              "'%3', '%4', '%5', '%6', '%7') order by RecNo desc "
                              "limit 1")
                   .arg(kind::kBegun, kind::kWhiteList, kind::kBlackList, kind::kListsFound,
                        kind::kExternalChange, kind::kItem, kind::kAbsent));
    last.open();
    // The digest is the body's last key (the writer sorts them), after the
    // lists themselves where the entry holds them.
    const QString body = last.isEmpty() ? QString() : last.value(0).toString();
    // The body is searched as text rather than parsed, because it may hold whole lists.
    // lastIndexOf takes the top-level key, which the sorted writer puts last.
    const QLatin1String key("\"listsDigest\":\"");
    const qsizetype at = body.lastIndexOf(key);
    // Takes the 64 characters after the key. With no such entry, or no key in it, seen stays
    // empty.
    const QString seen = at < 0 ? QString() : body.mid(at + key.size(), 64);
    const QJsonObject lists = lists::snapshot(connection);
    const QString digest = lists::digestOf(lists);
    // A match records this connection, file and data version, so later external checks skip until
    // another connection commits.
    if (digest == seen) {
        tablesSeen() = {connection.handle(), file, version};
        return;
    }
    // A mismatch is journaled with the lists as found. It is an external change only when a digest
    // existed and the check is external, and otherwise a lists-found entry. The record stays
    // cleared, so the next check compares again against this new entry's digest.
    append(connection, seen.isEmpty() || !external ? kind::kListsFound : kind::kExternalChange,
           QJsonObject{{QStringLiteral("lists"), lists}, {QStringLiteral("listsDigest"), digest}});
}

} // namespace

void forgetTablesSeen() {
    tablesSeen() = {};
}

qint64 dataVersion(Connection& connection) {
    // The value changes after other connections commit to the file. It is only compared for
    // equality, never read for its meaning.
    Query version(connection, QStringLiteral("PRAGMA data_version"));
    version.open();
    return version.scalarInteger();
}

void noteExternalChanges(Connection& connection) {
    noteTables(connection, true);
}

void noteSetUp(Connection& connection) {
    // The lists are journaled as found rather than as changed from outside. An employee list whose
    // digest differs from the recorded one gets its own entry too.
    noteTables(connection, false);
    const EmployeeDigest digest = EmployeeDigest::read(connection);
    if (employees::recorded(connection).digest != digest)
        appendEmployeesFound(connection, digest.text(), false);
}

void appendItemChange(Connection& connection, const QStringList& fields, const QVariantList& before,
                      const QVariantList& after) {
    appendRowChange(connection, kind::kItem, fields, before, after);
}

void journalItemWrites(DataSet& items) {
    // Each write through the data set is journaled as an item change, on the data set's own
    // connection.
    items.setWriteHook([](DataSet& set, const QStringList& fields, const QVariantList& before,
                          const QVariantList& after) {
        appendItemChange(set.connection(), fields, before, after);
    });
}

// A null string means no journal or no titled entry. A titled entry without a string title gives
// an empty non-null string, so callers can tell "none journaled" from "empty title".
QString journaledTitle(Connection& connection) {
    if (!exists(connection))
        return QString();
    Query last(connection,
               QStringLiteral("select Body from Journal where %1 order by RecNo desc limit 1")
                   .arg(titledEntries()));
    last.open();
    if (last.isEmpty())
        return QString();
    return QJsonDocument::fromJson(last.value(0).toString().toUtf8())
        .object()
        .value(QStringLiteral("title"))
        .toString(QStringLiteral(""));
}

QString titleDifference(Connection& connection, const QString& title) {
    const QString journaled = journaledTitle(connection);
    // With no title journaled there is no difference to report.
    if (journaled.isNull() || journaled == title)
        return QString();
    return QStringLiteral("config.ini 中的标题“%1”与日志记下的标题“%2”不同").arg(title, journaled);
}

void noteTitle(Connection& connection, const QString& title) {
    const QString journaled = journaledTitle(connection);
    // A title equal to the journaled one is not written again. A differing title, or the first one
    // in a file with none, gets a title entry.
    if (!journaled.isNull() && journaled == title)
        return;
    append(connection, kind::kTitle, QJsonObject{{QStringLiteral("title"), title}});
}

void appendStartCheck(Connection& connection, const QString& verdict) {
    // goOn is always true, recording that the operator chose to continue past the failed check.
    append(connection, kind::kStartCheck,
           QJsonObject{{QStringLiteral("verdict"), verdict}, {QStringLiteral("goOn"), true}});
}

void appendWitness(Connection& connection, const QJsonObject& body) {
    append(connection, kind::kWitness, body);
}

QString fileSha256(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes the file's bytes as a stream without loading the whole file. Failing to open or read
    // it throws FileError with the reason and the path.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw FileError(QStringLiteral("%1: %2").arg(file.errorString(), path));
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace tombolix::journal
