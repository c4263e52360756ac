#pragma once

#include <QString>

// Every statement the program sends to the Draw database, one helper each.
// Texts become SQL literals through literal() alone; numbers are written as
// decimal digits by the helpers' integer arguments.
namespace tombolix::sql {

// The text between single quotes, a single quote inside it doubled.
QString literal(const QString& text);

// Statements of the draw screen's data sets.
QString selectEmployees();       // pool, in RecNo order
QString selectWinners();         // winners view
QString selectBlackList();       // black-list view
QString selectWhiteList();       // white-list view before a draw narrows it
QString selectUnfinishedItems(); // the prize items view at start-up

// Statements of the dialogs' data sets.
QString selectAllItems();     // prize table, new prize items
QString selectAllWhiteRows(); // the reset marks every row unused
QString selectWhiteListForEditing();
QString selectBlackListForEditing();
QString selectEmployeesByCode();  // lookup by number, employee picker
QString selectItemsBySeq();       // prize item choice and name lookup
QString selectItemsWithPlaces();  // current-item picker
QString selectWinnersWithItems(); // winners list

// Statements built while the program runs.
QString selectCurrentItem(int itemRecNo);
QString selectFirstOpenItem();
QString selectOpenWhiteRowsOfItem(int itemRecNo);
QString selectWhiteRowsOfPerson(const QString& number, const QString& company);
QString selectWinnerRowsOf(const QString& number, const QString& company);
QString selectLatestWinnerRow(const QString& number, const QString& company, int itemRecNo);
QString deleteWinner(const QString& number, const QString& company);
QString deleteWinnerRecord(qint64 recNo);
// The row, while it still names the person.
QString deleteBlackListRow(qint64 recNo, const QString& number, const QString& company);
QString insertBlackListRow(const QString& number, const QString& name, const QString& company,
                           const QString& department);
QString countItemWinners(int itemRecNo);
QString setItemDrawnCount(int count, int itemRecNo);
QString selectItemCounts(int itemRecNo); // SumNumber, ExcNum
QString countPersonWins(const QString& number, const QString& company);
QString countPersonWinsOnItem(const QString& number, const QString& company, int itemRecNo);
QString countBlackListRowsOfPerson(const QString& number, const QString& company);
QString countEmployeesOfPerson(const QString& number, const QString& company);
// Whether the employee list's row `row` still lists that person.
QString countEmployeeRowOfPerson(qint64 row, const QString& number, const QString& company);
QString countOpenWhiteRowsOfPerson(const QString& number, const QString& company, int itemRecNo);
QString setItemDrawnAndFinished(int count, bool finished, int itemRecNo);
QString deleteAllWinners();
QString deleteAllEmployees();
QString resetItemCounts();     // every item but those kept out of a reset
QString uncheckAllWhiteRows(); // every white-list entry unused again
QString insertEmployee(const QString& number, const QString& name, const QString& company,
                       const QString& department);

} // namespace tombolix::sql
