#pragma once

#include <QString>

namespace tombolix {

class Connection;

// Taking a winner off the list gives the prize item a free place again. Each
// runs on its own query over the shared connection; the draw screen's views
// see the change once they are reopened.

// Deletes every Winner record of the person (number and company) and sets the
// ExcNum of the item, and of every other item that lost a record (a person
// recorded twice), to the records of it that remain, all in one transaction.
// True when a record was deleted; nothing is recounted otherwise.
bool DeleteWinner(Connection& connection, const QString& number, const QString& company,
                  const QString& itemRecNo);
// A winner who is not there when called (缺席): their latest Winner record
// of the item goes, the item's ExcNum becomes the records of it that remain
// and the item is open again, and the person goes on the black list (unless
// already there) so that no later draw of the event picks them; the journal
// enters it as an absence. One transaction. False when the person holds no
// record of the item (removed meanwhile): nothing changes then.
bool RecordAbsence(Connection& connection, const QString& number, const QString& company,
                   int itemRecNo, const QString& department);
// The number of Winner records of the item.
int CountItemWinners(Connection& connection, const QString& itemRecNo);
// Stores count as the item's ExcNum; true when the item exists. IsExec stays.
bool SetItemDrawnCount(Connection& connection, const QString& itemRecNo, const QString& count);

} // namespace tombolix
