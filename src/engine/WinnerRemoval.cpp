#include "engine/WinnerRemoval.h"

#include "platform/Database.h"
#include "store/Journal.h"
#include "store/Statements.h"

#include <map>
#include <set>

namespace tombolix {

namespace {
// Item numbers and counts arrive as decimal text from the winners grid.
int decimal(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}
} // namespace

bool DeleteWinner(Connection& connection, const QString& number, const QString& company,
                  const QString& itemRecNo) {
    const int item = decimal(itemRecNo);
    // A recount that failed after the delete would leave the item one place
    // short for good.
    Transaction transaction(connection);
    // Every item the person leaves must be recounted, or one recorded twice
    // would leave an item counting a winner it no longer has.
    std::set<int> items = {item};
    const std::vector<journal::WinnerRow> held = journal::winnerRowsOf(connection, number, company);
    for (const journal::WinnerRow& row : held)
        items.insert(row.item);
    Query query(connection);
    const bool deleted = query.execSql(sql::deleteWinner(number, company)) != 0;
    if (deleted) {
        std::map<int, int> recounts;
        for (const int recount : items) {
            const QString recNo = QString::number(recount);
            recounts[recount] = CountItemWinners(connection, recNo);
            SetItemDrawnCount(connection, recNo, QString::number(recounts[recount]));
        }
        journal::appendRemoval(connection, number, company, held, recounts);
    }
    transaction.commit();
    return deleted;
}

bool RecordAbsence(Connection& connection, const QString& number, const QString& company,
                   int itemRecNo, const QString& department) {
    Transaction transaction(connection);
    // Lists changed outside the program are entered first, as what they
    // are, not taken into this absence's black-list row.
    journal::noteExternalChanges(connection);
    Query record(connection, sql::selectLatestWinnerRow(number, company, itemRecNo));
    record.open();
    if (record.isEmpty())
        return false;
    const journal::WinnerRow row{record.value(0).toLongLong(), record.value(1).toString(),
                                 record.value(2).toString(), record.value(3).toInt(),
                                 record.value(4).toString()};
    record.close();
    connection.execute(sql::deleteWinnerRecord(row.recNo));
    const QString item = QString::number(itemRecNo);
    const int recount = CountItemWinners(connection, item);
    // The place is to be drawn again, so the item is not finished, also
    // for a program started afresh before the re-draw.
    connection.execute(sql::setItemDrawnAndFinished(recount, false, itemRecNo));
    Query listed(connection, sql::countBlackListRowsOfPerson(number, company));
    listed.open();
    const bool listedBefore = listed.scalarInteger() > 0;
    listed.close();
    QVariantList blackRow;
    if (!listedBefore) {
        connection.execute(sql::insertBlackListRow(number, row.name, company, department));
        blackRow = {connection.lastInsertId(), number, row.name, company, department};
    }
    journal::appendAbsence(connection, row, department, recount,
                           {QStringLiteral("RecNo"), QStringLiteral("sNo"), QStringLiteral("sName"),
                            QStringLiteral("sCompCode"), QStringLiteral("sDartNo")},
                           blackRow);
    transaction.commit();
    return true;
}

int CountItemWinners(Connection& connection, const QString& itemRecNo) {
    Query query(connection, sql::countItemWinners(decimal(itemRecNo)));
    query.open();
    return query.scalarInteger();
}

bool SetItemDrawnCount(Connection& connection, const QString& itemRecNo, const QString& count) {
    Query query(connection);
    return query.execSql(sql::setItemDrawnCount(decimal(count), decimal(itemRecNo))) != 0;
}

} // namespace tombolix
