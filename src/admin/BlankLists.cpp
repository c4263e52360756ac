/*
 * Keeps the lists dialog's white and black lists: four data sets over one connection, with the
 * white list's item name looked up in the prize items and each list's writes sent to the journal
 * by a write hook. FormShow opens them. followWhiteRow and pickItem keep the selected prize item
 * (ADOQuery4's current row) and the white row's sTime in step. The add, enter, delete and clear
 * calls store each change at once; a refused write throws a failure text saying what the list
 * still holds. SwitchWhiteList writes the switch and its journal entry in one transaction.
 */
#include "admin/BlankLists.h"

#include "store/AwardRange.h"

#include "store/FailureText.h"
#include "store/Journal.h"
#include "store/Settings.h"
#include "store/Statements.h"

namespace tombolix {

namespace {
const QString kRecNo = QStringLiteral("RecNo");
const QString kTime = QStringLiteral("sTime");

// A row being edited or inserted counts as current even at eof or in an empty set, so callers test
// this before eof or isEmpty.
bool isChanging(const DataSet& set) {
    return set.state() == DataSet::State::Edit || set.state() == DataSet::State::Insert;
}

// Every row the dialog writes to a list, however it is written, goes into
// the journal with the write.
DataSet::WriteHook journalOf(journal::List list) {
    // The list is captured by value, so each hook keeps its own list and journals the fields with
    // their values before and after the write.
    return [list](DataSet& set, const QStringList& fields, const QVariantList& before,
                  const QVariantList& after) {
        journal::appendListChange(set.connection(), list, fields, before, after);
    };
}
// A row the file refused (locked, full) is taken back, so the list stays as
// the file holds it and no later save stores it unasked. The operator is told
// what was kept.
void postOrTakeBack(DataSet& set) {
    try {
        set.post();
    } catch (const std::exception& e) {
        // Without the cancel the refused row would stay in Edit or Insert, and the next save would
        // post it.
        set.cancel();
        throw failureKeeping(e, QStringLiteral("名单没有改变。"));
    }
}
} // namespace

BlankLists::BlankLists(Connection& connection)
    : ADOQuery1(connection, sql::selectWhiteListForEditing()),
      ADOQuery2(connection, sql::selectBlackListForEditing()),
      ADOQuery3(connection, sql::selectEmployeesByCode()),
      ADOQuery4(connection, sql::selectItemsBySeq()) {
    // sItemName shows the ItemName of the ADOQuery4 row whose RecNo equals the white row's sTime.
    ADOQuery1.addLookupField(QStringLiteral("sItemName"), kTime, &ADOQuery4, kRecNo,
                             QStringLiteral("ItemName"));
    // ADOQuery1NewRecord: a new entry has not been drawn, however it is added.
    ADOQuery1.setNewRecordHook(
        [](DataSet& row) { row.setField(QStringLiteral("Checked"), false); });
    // Only the two lists are journalled; ADOQuery3 and ADOQuery4 are only read here.
    ADOQuery1.setWriteHook(journalOf(journal::List::White));
    ADOQuery2.setWriteHook(journalOf(journal::List::Black));
}

void SwitchWhiteList(Connection& connection, Settings& settings, bool on) {
    // IsBlank is set before writing so WriteSettings stores the new value, and `before` is kept to
    // put it back if the write fails.
    const bool before = settings.IsBlank;
    settings.IsBlank = on;
    try {
        // Without the event's file there is no journal and no draw.
        if (!connection.isOpen()) {
            WriteSettings(settings);
            return;
        }
        // The settings file is written inside the journal's transaction, so a
        // switch the file did not take is not recorded.
        Transaction transaction(connection);
        // Switching to the state already set still writes the settings but adds no journal entry.
        if (on != before)
            journal::appendWhiteListSwitch(connection, on);
        WriteSettings(settings);
        transaction.commit();
    } catch (const std::exception& e) {
        // The in-memory switch goes back, so it matches the file, and the message names the state
        // that still holds.
        settings.IsBlank = before;
        throw failureKeeping(e, before ? QStringLiteral("白名单仍然有效，没有改变。")
                                       : QStringLiteral("白名单仍然关闭，没有改变。"));
    }
}

void BlankLists::FormShow() {
    ADOQuery1.close();
    // Opened only when closed, so a second show keeps the selected item rather than moving back to
    // the first.
    if (!ADOQuery4.isOpen())
        ADOQuery4.open();
    ADOQuery1.open();
    ADOQuery2.close();
    ADOQuery2.open();
    // Run after both sets are open, so the item box shows the first white row's item.
    followWhiteRow();
}

int BlankLists::selectedItem() const {
    if (!ADOQuery4.isOpen() || ADOQuery4.eof())
        return 0;
    return ADOQuery4.asInteger(kRecNo);
}

void BlankLists::followWhiteRow() {
    if (!ADOQuery4.isOpen() || !ADOQuery1.isOpen())
        return;
    // A new row in Insert state at eof still has values to follow.
    if (!isChanging(ADOQuery1) && ADOQuery1.eof())
        return;
    const QVariant item = ADOQuery1.value(kTime);
    if (!item.isNull())
        ADOQuery4.locate(kRecNo, {item});
}

bool BlankLists::whiteRowOutsideRange() const {
    if (!ADOQuery1.isOpen() || (!isChanging(ADOQuery1) && ADOQuery1.eof()))
        return false;
    const AwardRange range = awardrange::read(ADOQuery1.connection(), ADOQuery1.asInteger(kTime));
    return !range.admits(ADOQuery1.asString(QStringLiteral("sCompCode")),
                         ADOQuery1.asString(QStringLiteral("sDartNo")));
}

void BlankLists::pickItem(int itemRecNo) {
    // An unknown RecNo changes neither the selection nor the row.
    if (!ADOQuery4.isOpen() || !ADOQuery4.locate(kRecNo, {itemRecNo}))
        return;
    // An empty list has no row to designate; the pick still selects the item.
    if (!ADOQuery1.isOpen() || (!isChanging(ADOQuery1) && ADOQuery1.isEmpty()))
        return;
    // Only set here, not posted; save or saveBoth stores it.
    ADOQuery1.setField(kTime, itemRecNo);
}

bool BlankLists::addEmployee(List which) {
    if (!ADOQuery3.isOpen() || ADOQuery3.eof())
        return false;
    DataSet& set = list(which);
    // If the post is refused, postOrTakeBack cancels this appended row, so the list shows no
    // unstored entry.
    set.append();
    copyEmployee(which);
    postOrTakeBack(set);
    return true;
}

BlankLists::NumberResult BlankLists::enterNumber(List which, const QString& number) {
    if (number.isEmpty())
        return NumberResult::Empty;
    if (!ADOQuery3.isOpen())
        ADOQuery3.open();
    // Only an exact EmpCode match counts; on NotFound the list is left untouched, since
    // editCurrent has not run yet.
    if (!ADOQuery3.locate(QStringLiteral("EmpCode"), {number}))
        return NumberResult::NotFound;
    // Overwrites the current row rather than adding one; in an empty list it starts a new row.
    editCurrent(which);
    copyEmployee(which);
    postOrTakeBack(list(which));
    return NumberResult::Found;
}

void BlankLists::typeNumber(List which, const QString& number) {
    editCurrent(which);
    list(which).setField(QStringLiteral("sNo"), number);
}

void BlankLists::editCurrent(List which) {
    DataSet& set = list(which);
    if (isChanging(set))
        return;
    if (set.isEmpty())
        set.append();
    else
        set.edit();
}

void BlankLists::copyEmployee(List which) {
    DataSet& set = list(which);
    set.setField(QStringLiteral("sNo"), ADOQuery3.value(QStringLiteral("EmpCode")));
    set.setField(QStringLiteral("sName"), ADOQuery3.value(QStringLiteral("EmpName")));
    set.setField(QStringLiteral("sCompCode"), ADOQuery3.value(QStringLiteral("CompCode")));
    set.setField(QStringLiteral("sDartNo"), ADOQuery3.value(QStringLiteral("DartNo")));
    // Only white rows carry a prize item, 0 when none is selected.
    if (which == List::White)
        set.setField(kTime, selectedItem());
}

void BlankLists::deleteCurrent(List which) {
    DataSet& set = list(which);
    if (!set.isOpen() || (!isChanging(set) && set.isEmpty()))
        return;
    try {
        set.remove();
    } catch (const std::exception& e) {
        throw failureKeeping(e, QStringLiteral("名单没有改变。"));
    }
}

void BlankLists::clear(List which) {
    DataSet& set = list(which);
    if (!set.isOpen())
        return;
    // An unstored edit or new row is dropped first, so the loop removes only stored rows.
    set.cancel();
    int removed = 0;
    try {
        // Removal always starts at the first row; if the 4th of 10 removals is refused, the
        // message reports 3 cleared and 7 still in the list.
        while (!set.isEmpty()) {
            set.first();
            set.remove();
            ++removed;
        }
    } catch (const std::exception& e) {
        throw failureKeeping(e, removed == 0
                                    ? QStringLiteral("名单没有改变。")
                                    : QStringLiteral("已清除 %1 行，其余 %2 行仍在名单中。")
                                          .arg(removed)
                                          .arg(set.recordCount()));
    }
}

void BlankLists::save(List which) {
    DataSet& set = list(which);
    // A refused post is not taken back here: the error reaches the caller with the row still being
    // changed.
    if (isChanging(set))
        set.post();
}

void BlankLists::saveBoth() {
    save(List::White);
    save(List::Black);
}

} // namespace tombolix
