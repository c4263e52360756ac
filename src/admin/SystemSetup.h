#pragma once

#include "platform/Database.h"
#include "platform/Seams.h"

#include <QString>
#include <QVariant>
#include <utility>

namespace tombolix {

struct Settings;

// The winners-per-draw rule of a prize item: between 1 and 500 and no more
// than the item's number of winners. An empty value counts as 0.
struct PerDrawVerdict {
    bool passes;
    int corrected;   // what the value becomes when it does not pass
    QString refusal; // what the operator is told when it does not pass
};
PerDrawVerdict checkWinnersPerDraw(const QVariant& perDraw, const QVariant& total);

// Makes the draw start over: every prize item but those ordered 9999 undrawn,
// every winner record gone, every white-list entry unused. All of it or, when
// a statement fails, nothing.
void ResetDraw(Connection& connection);

// Deletes every employee; nothing else.
void DeleteAllEmployees(Connection& connection);

// What the system settings dialog does to the Draw database and the settings
// in memory, without its widgets: the employee and prize item data sets its
// grids show, clearing, deleting, initialising and the checks on prize rows.
class SystemSetup {
public:
    SystemSetup(Connection& connection, Settings& settings);
    SystemSetup(const SystemSetup&) = delete;
    SystemSetup& operator=(const SystemSetup&) = delete;

    DataSet ADOQuery1; // employees, the left grid
    DataSet ADOQuery2; // prize items, the right grid

    // Opens the connection when closed and both data sets afresh.
    void openData();
    // Reads the employees afresh, `expectedRows` of them about. A long list
    // is read through a connection of its own on a worker while `events`
    // lets the window turn; the grid shows none meanwhile.
    void reopenEmployees(EventPump& events, int expectedRows);
    // Lists shorter than this read in a few milliseconds in place.
    static constexpr int kReadInPlaceRows = 10000;

    // ActClearExecute: asks first; true when the list was cleared.
    bool ActClearExecute();
    // ActDelExecute: deletes the current prize item, when there is one.
    void ActDelExecute();
    // ActIniExecute: true when the password must be asked first (nothing is
    // reset yet); otherwise the draw has been reset.
    bool ActIniExecute();
    // The password box's OK: true when the password fitted and the draw was
    // reset; otherwise the operator has been told and nothing changed.
    bool confirmPassword(const QString& typed);
    // ResetDraw with the notice, the prize grid showing the result.
    void resetDraw();

    // Whether anything was written to the Draw database since this object
    // was made, on this connection or (an import) on another.
    bool changedDatabase();
    // Whether the draw results were reset.
    bool drawReset() const { return drawReset_; }

private:
    void ADOQuery2NewRecord(DataSet& items);
    void ADOQuery2iNumberChange(DataSet& items);

    Connection& connection_;
    Settings& settings_;
    bool checkingPerDraw_ = false;
    bool drawReset_ = false;
    std::pair<int, qint64> changesAtStart_;
};

} // namespace tombolix
