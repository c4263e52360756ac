/*
 * Builds the SQL text the store runs against the tables EmpNo, AwardList, AwardBlank, Award and
 * AwardItem. Each function only returns one statement as a QString and runs nothing. Text values
 * such as numbers, names, company codes and departments go in only through literal(). Record
 * numbers and counts go in as integers through arg() or QString::number. AwardList.sTime and
 * Award.sTime hold an AwardItem RecNo, which ties winners and white-list rows to their prize item.
 */
#include "store/Statements.h"

namespace tombolix::sql {

// Wraps text as a quoted SQL string literal: every single quote is doubled, so it's becomes
// 'it''s', and empty text becomes ''.
QString literal(const QString& text) {
    QString body = text;
    // The engine ends a statement at a NUL character, so it cannot stand in a
    // literal; every other character is kept.
    body.remove(QChar(0));
    body.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + body + QLatin1Char('\'');
}

QString selectEmployees() {
    return QStringLiteral("select * from EmpNo order by RecNo");
}
QString selectWinners() {
    return QStringLiteral("select * from AwardList order by RecNo");
}
QString selectBlackList() {
    return QStringLiteral("select * from AwardBlank order by RecNo");
}
QString selectWhiteList() {
    return QStringLiteral("select * from Award order by RecNo");
}
QString selectUnfinishedItems() {
    // IsExec = 0 picks the items not yet marked finished, which is the flag
    // setItemDrawnAndFinished sets.
    return QStringLiteral("select * from AwardItem where IsExec =0 order by RecNo");
}

QString selectAllItems() {
    return QStringLiteral("select * from AwardItem order by RecNo");
}
// Has no order by clause, so rows come in whatever order the engine returns them.
QString selectAllWhiteRows() {
    return QStringLiteral("select * from Award ");
}
// The same query as selectWhiteList apart from how the table name is spelled.
QString selectWhiteListForEditing() {
    return QStringLiteral("select * from award order by RecNo");
}
QString selectBlackListForEditing() {
    return QStringLiteral("select * from AwardBlank order by RecNo");
}
QString selectEmployeesByCode() {
    return QStringLiteral("select * from EmpNo order by EmpCode");
}
QString selectItemsBySeq() {
    return QStringLiteral("select * from AwardItem order by iSeq");
}
QString selectItemsWithPlaces() {
    // An item still has places while its drawn count ExcNum is below SumNumber.
    return QStringLiteral("select * from AwardItem where ExcNum <SumNumber order by iSeq");
}
// Within a prize item the winners stand in the order they were drawn.
QString selectWinnersWithItems() {
    // The inner join on sTime = item RecNo leaves out any winner whose sTime matches no item.
    // sCompCode is not qualified with a table name.
    return QStringLiteral("SELECT AwardList.sNo, AwardList.sName, AwardItem.ItemName, "
                          "AwardItem.Awards,sCompCode,AwardItem.RecNo\n"
                          "FROM AwardList INNER JOIN AwardItem ON AwardList.sTime = "
                          "AwardItem.RecNo\n"
                          "order by AwardList.sTime, AwardList.RecNo ");
}

// A row comes back only while the item with that RecNo still has places. A full or unknown item
// gives no row.
QString selectCurrentItem(int itemRecNo) {
    return QStringLiteral("select * from AwardItem where (ExcNum<SumNumber) and (RecNo = %1) "
                          "order by iSeq limit 1")
        .arg(itemRecNo);
}

QString selectFirstOpenItem() {
    // Of two items with the same iSeq the older one comes first, every time.
    return QStringLiteral(
        "select RecNo from AwardItem where IsExec = 0 order by iSeq, RecNo limit 1");
}

// Checked = 0 marks white-list rows not yet used, and sTime limits them to the one item.
QString selectOpenWhiteRowsOfItem(int itemRecNo) {
    return QStringLiteral("select * from Award where Checked =0 and sTime =%1 order by RecNo")
        .arg(itemRecNo);
}

QString selectWhiteRowsOfPerson(const QString& number, const QString& company) {
    return QStringLiteral("Select [sNo] from Award where [sNo]=") + literal(number) +
           QStringLiteral(" and [sCompCode] =") + literal(company) +
           QStringLiteral(" order by RecNo");
}

QString selectWinnerRowsOf(const QString& number, const QString& company) {
    return QStringLiteral("select RecNo, sNo, sName, sTime, sCompcode from AwardList where "
                          "[sNo]=") +
           literal(number) + QStringLiteral(" and [sCompCode] =") + literal(company) +
           QStringLiteral(" order by RecNo");
}

// Ordered by RecNo descending with limit 1, this gives the person's highest-numbered winner row on
// that item, or none.
QString selectLatestWinnerRow(const QString& number, const QString& company, int itemRecNo) {
    return QStringLiteral(
               "select RecNo, sNo, sName, sTime, sCompcode from AwardList where sNo = ") +
           literal(number) + QStringLiteral(" and sCompcode = ") + literal(company) +
           QStringLiteral(" and sTime = %1 order by RecNo desc limit 1").arg(itemRecNo);
}

// Removes every winner row of that number and company, whatever item it was for.
QString deleteWinner(const QString& number, const QString& company) {
    return QStringLiteral("Delete from AwardList where [sNo]=") + literal(number) +
           QStringLiteral(" and [sCompCode] =") + literal(company);
}

QString deleteWinnerRecord(qint64 recNo) {
    return QStringLiteral("delete from AwardList where RecNo = %1").arg(recNo);
}

// The row is deleted only when it still holds that number and company. ifnull turns a NULL column
// into empty text, so literal("") matches it.
QString deleteBlackListRow(qint64 recNo, const QString& number, const QString& company) {
    return QStringLiteral("delete from AwardBlank where RecNo = %1 and ifnull(sNo, '') = ")
               .arg(recNo) +
           literal(number) + QStringLiteral(" and ifnull(sCompCode, '') = ") + literal(company);
}

QString insertBlackListRow(const QString& number, const QString& name, const QString& company,
                           const QString& department) {
    return QStringLiteral("insert into AwardBlank (sNo, sName, sCompCode, sDartNo) values (") +
           literal(number) + QStringLiteral(", ") + literal(name) + QStringLiteral(", ") +
           literal(company) + QStringLiteral(", ") + literal(department) + QStringLiteral(")");
}

// Counts the winner rows recorded against one item. The brackets only quote the column name.
QString countItemWinners(int itemRecNo) {
    return QStringLiteral("select Count(*) from AwardList  where [sTime]=%1").arg(itemRecNo);
}

QString selectItemCounts(int itemRecNo) {
    return QStringLiteral("select SumNumber, ExcNum from AwardItem where RecNo = %1")
        .arg(itemRecNo);
}

// Both literals are put in by one arg() call, so a "%2" inside the first value is not replaced by
// the second.
QString countPersonWins(const QString& number, const QString& company) {
    return QStringLiteral("select Count(*) from AwardList where sNo = %1 and sCompcode = %2")
        .arg(literal(number), literal(company));
}

QString countPersonWinsOnItem(const QString& number, const QString& company, int itemRecNo) {
    return QStringLiteral(
               "select Count(*) from AwardList where sNo = %1 and sCompcode = %2 and sTime = %3")
        .arg(literal(number), literal(company))
        .arg(itemRecNo);
}

QString countBlackListRowsOfPerson(const QString& number, const QString& company) {
    return QStringLiteral("select count(*) from AwardBlank where ifnull(sNo, '') = ") +
           literal(number) + QStringLiteral(" and ifnull(sCompCode, '') = ") + literal(company);
}

QString countEmployeesOfPerson(const QString& number, const QString& company) {
    return QStringLiteral("select count(*) from EmpNo where ifnull(EmpCode, '') = ") +
           literal(number) + QStringLiteral(" and ifnull(CompCode, '') = ") + literal(company);
}

// Gives 1 when employee row `row` still holds that number and company, else 0.
QString countEmployeeRowOfPerson(qint64 row, const QString& number, const QString& company) {
    return QStringLiteral("select count(*) from EmpNo where RecNo = %1 and ifnull(EmpCode, '') = ")
               .arg(row) +
           literal(number) + QStringLiteral(" and ifnull(CompCode, '') = ") + literal(company);
}

// Counts the person's white-list rows still open on that item, with NULL columns compared as empty
// text.
QString countOpenWhiteRowsOfPerson(const QString& number, const QString& company, int itemRecNo) {
    return QStringLiteral("select count(*) from Award where Checked = 0 and sTime = ") +
           QString::number(itemRecNo) + QStringLiteral(" and ifnull(sNo, '') = ") +
           literal(number) + QStringLiteral(" and ifnull(sCompCode, '') = ") + literal(company);
}

// Sets the drawn count and the finished flag in one statement; `finished` is written as 1 or 0.
QString setItemDrawnAndFinished(int count, bool finished, int itemRecNo) {
    return QStringLiteral("update AwardItem set ExcNum = %1, IsExec = %2 where RecNo = %3")
        .arg(count)
        .arg(finished ? 1 : 0)
        .arg(itemRecNo);
}

// Changes only the drawn count and leaves IsExec as it was.
QString setItemDrawnCount(int count, int itemRecNo) {
    return QStringLiteral("update AwardItem set ExcNum = %1 where [RecNo]=%2")
        .arg(count)
        .arg(itemRecNo);
}

// Deletes every winner row with no condition.
QString deleteAllWinners() {
    return QStringLiteral("Delete from AwardList ");
}
QString deleteAllEmployees() {
    return QStringLiteral("delete from EmpNo ");
}
QString resetItemCounts() {
    // Items ordered 9999 are kept out of a reset; an item without an order
    // is reset like any other.
    return QStringLiteral(
        "update AwardItem set IsExec = 0, ExcNum = 0 where iSeq is null or iSeq <> 9999");
}
// Makes every white-list row usable again.
QString uncheckAllWhiteRows() {
    return QStringLiteral("update Award set Checked = 0");
}

// Values are given in the column order number, name, company, department, each as a quoted
// literal.
QString insertEmployee(const QString& number, const QString& name, const QString& company,
                       const QString& department) {
    return QStringLiteral("insert into EmpNo([EmpCode],[EmpName],[CompCode],[DartNo]) values(") +
           literal(number) + QLatin1Char(',') + literal(name) + QLatin1Char(',') +
           literal(company) + QLatin1Char(',') + literal(department) + QLatin1Char(')');
}

} // namespace tombolix::sql
