#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace tombolix {

class Connection;

// Who may win a prize item: the rows of table AwardRange for it. A row admits
// the people of its company (CompCode), of its department (DartNo) only when
// that is not empty; an empty CompCode admits the department in every
// company. An item without rows is open to everyone. Other programs may
// write the table; the draw reads it again before every draw.
struct AwardRange {
    struct Row {
        QString company;
        QString department;
        bool operator==(const Row& o) const {
            return company == o.company && department == o.department;
        }
    };
    std::vector<Row> rows;

    // The people of the employee list in one company and department, each
    // person (number and company) counted once, on the first row that lists
    // them as the draw's pool takes them.
    struct Group {
        QString company;
        QString department;
        int people = 0;
    };

    bool limited() const { return !rows.empty(); }
    bool admits(const QString& company, const QString& department) const;
    // How many of the people in `groups` the range admits: everybody when it
    // is open to everyone.
    int admittedCount(const std::vector<Group>& groups) const;
    bool operator==(const AwardRange& o) const { return rows == o.rows; }
    bool operator!=(const AwardRange& o) const { return !(rows == o.rows); }

    // As the journal keeps it: [company, department] per row.
    QJsonArray toJson() const;
    static AwardRange fromJson(const QJsonArray& rows);
    // As people read it, e.g. "A厂、财务部（各工厂）、B厂 生产部"; empty when
    // the item is open to everyone.
    QString describe() const;
};

namespace awardrange {

// Gives a file from before the table its empty table (nothing to do on a file
// that can only be read: every item then stays open to everyone).
void ensure(Connection& connection);

// The item's range as stored; open to everyone where the table is missing.
AwardRange read(Connection& connection, int itemRecNo);

// Puts the item's rows in place of those it had, in one transaction, with
// the journal's entry when they changed.
void write(Connection& connection, int itemRecNo, const AwardRange& range);

// The range read before a draw, entered in the journal as found when it is
// not what the journal last recorded for the item (another program wrote the
// table), so that the winners are checked against the range they were drawn
// under. Nothing on a file that cannot be written or has no journal.
void noteFound(Connection& connection, int itemRecNo, const AwardRange& range);

// The employee list's people by company and department, sorted by both.
std::vector<AwardRange::Group> peopleGroups(Connection& connection);

} // namespace awardrange

} // namespace tombolix
