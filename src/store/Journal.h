#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <optional>
#include <vector>

class QJsonArray;
class QJsonObject;

namespace tombolix {

class Connection;
class DataSet;

// The event's journal: a table of config.dll that every change of the draw's
// results and of what decides them is appended to, in the same transaction
// as the change. Each entry holds the hash of the entry before it and its
// own, so an entry edited, inserted or deleted later breaks the chain, and
// the winners it records can be held against AwardList (JournalCheck.h).
namespace journal {

inline const QString kTable = QStringLiteral("Journal");

// What an entry tells, by its kind.
namespace kind {
inline const QString kBegun = QStringLiteral("begun"); // the winners already recorded
inline const QString kWinner = QStringLiteral("winner");
inline const QString kRemoval = QStringLiteral("removal");
// A winner who was not there when called: their record taken back so that
// the place is drawn again (补抽).
inline const QString kAbsent = QStringLiteral("absent");
inline const QString kReset = QStringLiteral("reset");
inline const QString kImport = QStringLiteral("import");
// The first rows of an import stored: until its `import` entry, the rows
// stored are those of an import under way, or cut short.
inline const QString kImportBegun = QStringLiteral("importBegun");
inline const QString kEmployeesCleared = QStringLiteral("employeesCleared");
// A row of the employee list added, changed or deleted in the program's grid.
inline const QString kEmployee = QStringLiteral("employee");
// The employee list as a draw found it: the first digest of a journal an
// older program kept without one, or the list as changed outside the program
// ("outside"), read again for the draw.
inline const QString kEmployeesFound = QStringLiteral("employeesFound");
inline const QString kWhiteList = QStringLiteral("whiteList");
inline const QString kBlackList = QStringLiteral("blackList");
inline const QString kWhiteListSwitch = QStringLiteral("whiteListSwitch");
// Both lists whole: as first found in a journal begun before they were kept,
// or as found changed outside the program (外部修改: the shell, a second copy
// of an older program).
inline const QString kListsFound = QStringLiteral("listsFound");
inline const QString kItem = QStringLiteral("item");   // a prize item added, changed or deleted
inline const QString kTitle = QStringLiteral("title"); // the event's title, as printed
inline const QString kExternalChange = QStringLiteral("externalChange");
// The first entry under a witness passphrase: its salt and verifier
// (JournalWitness.h).
inline const QString kWitness = QStringLiteral("witness");
// Who may win a prize item (table AwardRange): its rows whole, as set in the
// program or as found before a draw after another program changed them.
inline const QString kRange = QStringLiteral("range");
// The check at the program's start failed and the operator went on drawing:
// the verdict it gave.
inline const QString kStartCheck = QStringLiteral("startCheck");
} // namespace kind

bool exists(Connection& connection);

// Makes the table in a file that has none (or begins an empty one), with a
// first entry holding the winners AwardList has at that moment; nothing else
// in the file changes. Over winners already there it asks the operator
// first, and raises Error when the answer is 否. A file that cannot be
// written is left as it is: no change can be made to it, so there is none
// to record.
void ensure(Connection& connection);

// Where a winner came from when the draw fixed it: the department read with
// the person, the white list or the pool, and the number of people in the
// list the winner was drawn from.
struct WinnerOrigin {
    QString department;
    bool fromWhiteList = false;
    int couldWin = 0;
    // Drawn for a place an absent winner left (补抽).
    bool redraw = false;
};

// The Winner record of the person on the item just written, with the item's
// name and prize, and the event's title (config.ini's, as the program holds
// it) while the journal records none. Lists changed outside the program
// since the journal last saw them are entered first, as what they are.
void appendWinner(Connection& connection, const QString& number, const QString& company,
                  int itemRecNo, const WinnerOrigin& origin, const QString& title);

// A person's Winner records, read before a removal takes them away.
struct WinnerRow {
    qint64 recNo = 0;
    QString number;
    QString name;
    int item = 0;
    QString company;
};
std::vector<WinnerRow> winnerRowsOf(Connection& connection, const QString& number,
                                    const QString& company);
// The records removed and each item's count of winners afterwards.
void appendRemoval(Connection& connection, const QString& number, const QString& company,
                   const std::vector<WinnerRow>& removed, const std::map<int, int>& recounts);

// A winner marked absent: the record taken away, the item's count of
// winners afterwards, and the black-list row it added (fields as a list
// change has them; empty when the person was on the list already), with
// the lists as it leaves them.
void appendAbsence(Connection& connection, const WinnerRow& removed, const QString& department,
                   int recount, const QStringList& blackFields, const QVariantList& blackRow);

// The black-list rows absences have added since the last initialisation
// (RecNo, sNo, sName, sCompCode, sDartNo as added), oldest first.
std::vector<QVariantList> absenceBlackRows(Connection& connection);

// The initialisation: every winner gone, every item's count back to 0 but
// those kept out of it.
void appendReset(Connection& connection);

// Entries that change the employee list carry its digest as the change
// leaves it (EmployeeDigest::text, under the key "employees"); an entry of
// an older program carries none.
//
// An import of the employee list: the file's name, the rows stored, the
// SHA-256 of the file (hex; empty when the rows came from no file) and the
// list's digest.
void appendImport(Connection& connection, const QString& fileName, int rowsStored,
                  const QString& sha256, const QString& employees);
void appendImportBegun(Connection& connection, const QString& fileName, const QString& sha256);
void appendEmployeesCleared(Connection& connection, int rowsDeleted);
// A row of the employee list written through a data set, as appendListChange;
// `employees` is empty where the journal held no digest to carry forward.
void appendEmployeeChange(Connection& connection, const QStringList& fields,
                          const QVariantList& before, const QVariantList& after,
                          const QString& employees);
void appendEmployeesFound(Connection& connection, const QString& employees, bool outside);

// A row of the white or black list written through a data set: its fields as
// they were (empty for a new row) and as they are (empty for a deleted one).
enum class List { White, Black };
void appendListChange(Connection& connection, List list, const QStringList& fields,
                      const QVariantList& before, const QVariantList& after);

void appendWhiteListSwitch(Connection& connection, bool on);

// An item's range rows ([company, department] each; none: open to everyone);
// `found` when another program changed them.
void appendRange(Connection& connection, int itemRecNo, const QJsonArray& rows, bool found);
// The rows the journal last recorded for the item; null when it recorded
// none.
std::optional<QJsonArray> journaledRange(Connection& connection, int itemRecNo);

// A row of AwardItem written through a data set, as appendListChange.
void appendItemChange(Connection& connection, const QStringList& fields, const QVariantList& before,
                      const QVariantList& after);
// Every row a data set over AwardItem writes goes into the journal with the
// write, whichever dialog writes it.
void journalItemWrites(DataSet& items);

// The operator went on drawing after the start's check failed with this
// verdict.
void appendStartCheck(Connection& connection, const QString& verdict);

// The witness entry, with the key already held for the file.
void appendWitness(Connection& connection, const QJsonObject& body);

// The event's title when it is not the one the journal last recorded.
void noteTitle(Connection& connection, const QString& title);
// The title the journal last recorded; null when it recorded none.
QString journaledTitle(Connection& connection);
// How a title (config.ini's) differs from the one the journal last recorded,
// in Chinese; empty when they agree or the journal recorded none.
QString titleDifference(Connection& connection, const QString& title);

// Enters the lists and the prize items whole when they are not as the
// journal last saw them (or it never saw them), as changed outside the
// program; nothing when they are.
void noteExternalChanges(Connection& connection);
// The same, for tables the program itself set up (the demo event): entered
// as found, not as an outside change, with the employee list's digest.
void noteSetUp(Connection& connection);

// The engine's count of commits to the file by other connections, as this
// connection sees it (PRAGMA data_version).
qint64 dataVersion(Connection& connection);

// The SHA-256 of a file's contents in hex; raises FileError when it cannot be
// read.
QString fileSha256(const QString& path);

// The hash an entry must carry: of its number, time, kind, body and the hash
// of the entry before it.
QString entryHash(qint64 recNo, const QString& at, const QString& kind, const QString& body,
                  const QString& previousHash);
// The previous hash of the first entry.
QString firstPreviousHash();

} // namespace journal
} // namespace tombolix
