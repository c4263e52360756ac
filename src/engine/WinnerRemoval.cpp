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
