#pragma once

#include "platform/Choosers.h"
#include "sheets/SheetTable.h"

#include <QDate>
#include <QString>

namespace tombolix {

class Connection;

// What the winners list decides without its window: removing the winner of
// a row, and writing the list to a worksheet file.
namespace winnerslist {

// A winner as a row of the list names it: the person's number and company
// and the RecNo of the row's prize item.
struct ListedWinner {
    QString number;
    QString company;
    QString itemRecNo;
};

// Asks whether to remove the winner and, on Yes, deletes the person's Winner
// records and recounts the prize items that lost one. True when the operator
// answered Yes.
bool askAndRemove(Connection& connection, const ListedWinner& winner);

// The name a save chooser proposes for a file of `title` written on `day`:
// 获奖名单2026-12-14.xls.
QString datedFileName(const QString& title, QDate day, const QString& extension);

// The save chooser's request for the export of a list of `title`: the Excel
// 4.0 format first, as the default, then the Excel 2007 format; the file
// named after the title and `day`.
Choosers::FileRequest exportRequest(const QString& title, QDate day);

// Writes the table to the chosen file, replacing one of that name without a
// question: an ".xlsx" name, or a name without either extension chosen under
// the Excel 2007 filter, gives an Excel 2007 workbook, anything else an
// Excel 4.0 worksheet. Raises FileError when the file cannot be written.
void exportTo(const Choosers::FileChoice& choice, const SheetTable& table);

} // namespace winnerslist
} // namespace tombolix
