/*
 * Seeds the black list, white list and winner tables with raw SQL and reads them back as text
 * lists. The readers share one helper that collects the first column of every row, and the
 * snapshot joins three such lists so that two states of a database compare as one string.
 */
#include "support/DrawRows.h"

#include "platform/Database.h"

namespace tombolix::test {

void addBlackListed(TestDatabase& db, const QString& number, const QString& company) {
    db.connection().execute(
        QStringLiteral("insert into AwardBlank (sNo, sName, sCompCode) values (?, ?, ?)"),
        {number, number, company});
}

int addWhiteListed(TestDatabase& db, const QString& number, const QString& name,
                   const QString& company, int item, bool checked, const QString& department) {
    // The item goes into sTime, and `checked` goes into Checked as 1 or 0.
    db.connection().execute(QStringLiteral("insert into Award (sNo, sName, sTime, Checked, "
                                           "sCompCode, sDartNo) values (?, ?, ?, ?, ?, ?)"),
                            {number, name, item, checked ? 1 : 0, company, department});
    // The insert id is read right after the insert, on the same connection, and taken as the new
    // row's RecNo.
    return int(db.connection().lastInsertId());
}

void addWinner(TestDatabase& db, const QString& number, const QString& company, int item,
               const QString& name) {
    db.connection().execute(
        QStringLiteral("insert into AwardList (sNo, sName, sTime, sCompcode) values (?, ?, ?, ?)"),
        {number, name, item, company});
}

namespace {
QStringList column(TestDatabase& db, const QString& sql) {
    Query query(db.connection(), sql);
    query.open();
    QStringList values;
    // A query with no rows gives an empty list.
    for (query.first(); !query.eof(); query.next())
        values << query.value(0).toString();
    return values;
}
} // namespace

QStringList winnersOf(TestDatabase& db) {
    return column(db,
                  QStringLiteral("select sNo || '@' || sCompcode from AwardList order by RecNo"));
}

QStringList winnersOf(TestDatabase& db, int item) {
    return column(db, QStringLiteral("select sNo || '@' || sCompcode from AwardList "
                                     "where sTime = %1 order by RecNo")
                          .arg(item));
}

int scalar(Connection& c, const QString& sql) {
    Query query(c, sql);
    query.open();
    return query.scalarInteger();
}

int scalar(TestDatabase& db, const QString& sql) {
    return scalar(db.connection(), sql);
}

QString resultsSnapshot(TestDatabase& db) {
    // Each row becomes one line, and a line of two dashes separates the item, winner and white
    // list sections; item 3 with ExcNum 2 and IsExec 1 reads "item 3 2 1".
    return column(db, QStringLiteral("select 'item ' || RecNo || ' ' || ExcNum || ' ' || IsExec "
                                     "from AwardItem order by RecNo"))
               .join(QLatin1Char('\n')) +
           QStringLiteral("\n--\n") +
           column(db, QStringLiteral("select RecNo || ' ' || sNo || ' ' || sName || ' ' || "
                                     "sTime || ' ' || sCompcode from AwardList order by RecNo"))
               .join(QLatin1Char('\n')) +
           QStringLiteral("\n--\n") +
           column(db, QStringLiteral("select RecNo || ' ' || Checked from Award order by RecNo"))
               .join(QLatin1Char('\n'));
}

} // namespace tombolix::test
