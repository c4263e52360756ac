#pragma once

#include "store/AwardRange.h"
#include "store/EmployeeDigest.h"
#include "store/Journal.h"
#include "store/JournalLists.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace tombolix::journal {

// The journal's entries replayed one after another, each held against what
// the entries before it left: the winners with their removals, absences and
// re-draws, each item's range, the lists and items, the title and the
// initialisations. The chain of hashes and the witness marks are checked by
// the caller (JournalCheck.cpp) before an entry is applied.
class EntryReplay {
public:
    struct Winner {
        WinnerRow row;
        QString at;
        QString department;
        bool fromWhiteList = false;
        QString itemName; // as the winner's entry names the item
        QString prize;
    };
    struct Removal {
        WinnerRow row;
        QString at;
    };
    struct Absence {
        WinnerRow row;
        QString at;
        WinnerRow redrawn; // recNo 0 until the place is drawn again
    };
    struct Reset {
        QString at;
        std::vector<Winner> erased;
    };

    // Applies one entry; what is wrong with it, in Chinese, or empty.
    QString apply(qint64 recNo, const QString& at, const QString& kind, const QJsonObject& body);
    // The first difference between AwardList and the winners replayed, in
    // Chinese; empty when they agree.
    QString differenceToAwardList(Connection& connection) const;

    int winnersAtStart() const { return winnersAtStart_; }
    const QStringList& externalChanges() const { return external_; }
    const std::map<qint64, Winner>& winners() const { return winners_; }
    const std::vector<Removal>& removals() const { return removals_; }
    const std::vector<Absence>& absences() const { return absences_; }
    const QString& lastReset() const { return lastReset_; }
    const std::vector<Reset>& resets() const { return resets_; }
    const lists::State& lists() const { return lists_; }
    const QString& title() const { return title_; }
    // The item's range as last recorded (AwardRange::describe); empty when
    // everyone may win it.
    QString rangeText(int item) const;
    // The entry that last recorded a change of the employee list (0: none),
    // its kind, and the digest it carries (none from an older program, nor
    // from the beginning of an import).
    qint64 employeesEntry() const { return employeesEntry_; }
    const QString& employeesKind() const { return employeesKind_; }
    const std::optional<EmployeeDigest>& employees() const { return employees_; }

private:
    QString applyWinner(const QString& at, const QJsonObject& body);
    QString applyAbsence(const QString& at, const QJsonObject& body);
    void applyEmployees(qint64 recNo, const QString& at, const QString& kind,
                        const QJsonObject& body);

    int winnersAtStart_ = 0;
    lists::State lists_;
    QStringList external_;
    std::map<qint64, Winner> winners_;
    std::vector<Removal> removals_;
    std::vector<Absence> absences_;
    // Per item, the absences whose place has not been drawn again.
    std::map<int, std::deque<size_t>> openAbsences_;
    QString lastReset_;
    std::vector<Reset> resets_;
    QString title_;
    // Each item's range as last recorded; an item without one is open.
    std::map<int, AwardRange> ranges_;
    qint64 employeesEntry_ = 0;
    QString employeesKind_;
    std::optional<EmployeeDigest> employees_;
};

} // namespace tombolix::journal
