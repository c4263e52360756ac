#pragma once

#include "platform/Database.h"

namespace tombolix {

struct Settings;

// Ctrl+X and Ctrl+Z: the white list switched on or off, all settings written
// to the settings file, and a change of the switch entered in the journal.
// When either fails, the switch stays as it was.
void SwitchWhiteList(Connection& connection, Settings& settings, bool on);

// The white and black lists as the lists dialog keeps them: its four data
// sets and what it does with them. Every change is stored as it is made.
class BlankLists {
public:
    enum class List { White, Black };
    enum class NumberResult { Empty, Found, NotFound };

    explicit BlankLists(Connection& connection);

    DataSet ADOQuery1; // the white list; sItemName looks up the prize item's name
    DataSet ADOQuery2; // the black list
    DataSet ADOQuery3; // employees by number, for the number boxes and the picker
    DataSet ADOQuery4; // prize items by iSeq; its current row is the selected item

    DataSet& list(List which) { return which == List::White ? ADOQuery1 : ADOQuery2; }

    // Both lists read afresh; the prize items are opened on first use only,
    // so the selected item starts at the first one.
    void FormShow();

    // The RecNo of the selected prize item, 0 when there is none.
    int selectedItem() const;
    // The prize item box shows the current white-list row's item, which then
    // becomes the selected one; a row without an existing item leaves it.
    void followWhiteRow();
    // The operator picked an item in the box: it is selected and goes into
    // the current white-list row, which is stored when the box is left.
    void pickItem(int itemRecNo);
    // Whether the current white-list row names somebody outside its prize
    // item's range. The designation still wins: it is the organiser's choice.
    bool whiteRowOutsideRange() const;

    // A new row from the employee on which ADOQuery3 stands, stored at once.
    // Nothing is stored when there is no employee; returns whether a row was.
    bool addEmployee(List which);
    // Enter in a list's number box: the employee with exactly this number
    // goes into the current row, which is stored.
    NumberResult enterNumber(List which, const QString& number);
    // Typing into a number box edits the current row, or starts one in an
    // empty list.
    void typeNumber(List which, const QString& number);

    void deleteCurrent(List which);
    void clear(List which);
    // Stores the list's current row when it is being edited or is new.
    void save(List which);
    // Both lists' current rows, white first, as leaving the prize item box does.
    void saveBoth();

private:
    void copyEmployee(List which);
    void editCurrent(List which);
};

} // namespace tombolix
