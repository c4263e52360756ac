#include "engine/DrawEngine.h"

#include "engine/NextNumber.h"
#include "store/Journal.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <exception>

// The draw engine's writes: a winner recorded, the checks the database
// answers before that, and the current item read back afterwards.

namespace tombolix {

namespace {

const QString kNoItemStatus = QStringLiteral("未设置奖项或全部奖项已抽完!");

} // namespace

// Asked of the database, not of the views: a nested dialog may have changed
// the lists after the views were read.
bool DrawEngine::stillMayWin(const Candidate& person, bool fromWhiteList, int itemRecNo) {
    if (scalarOf(sql::countBlackListRowsOfPerson(person.number, person.company)) > 0)
        return false;
    if (fromWhiteList)
        return scalarOf(sql::countOpenWhiteRowsOfPerson(person.number, person.company, itemRecNo)) >
               0;
    // The row the person was read from answers through its key; only when it
    // has gone or changed is the whole list searched, which at a million
    // employees would hold the window for half a second per winner.
    const bool listed =
        (person.row > 0 &&
         scalarOf(sql::countEmployeeRowOfPerson(person.row, person.number, person.company)) > 0) ||
        scalarOf(sql::countEmployeesOfPerson(person.number, person.company)) > 0;
    return listed && !IsOnWhiteList(person.number, person.company);
}

bool DrawEngine::RecordWinner(const QString& number, const QString& name,
                              const QString& itemRecNoText, const QString& company) {
    // The operator may have made a read-only file writable since the last
    // winner failed.
    if (connection_.reopenIfWritable())
        resyncAfterFailedRecord();
    if (!qAwardList.isOpen())
        qAwardList.open();
    const int itemRecNo = itemRecNoText.toInt();
    const int drawnBefore = CurDrawn;
    const bool rollingBefore = Rolling;
    committedDespiteFailure_ = nullptr;
    failedReadingBack_ = false;
    recordUnverified_ = false;
    bool committing = false;
    try {
        // The count, the record and the used white-list entry stand or fall
        // together. What the database holds decides, not what a view last
        // read: a refresh nested in the draw, or a second copy of the program
        // writing to the file, may have changed it since.
        Transaction transaction(connection_);
        if (scalarOf(sql::countPersonWins(number, company)) > 0) {
            transaction.commit();
            refreshView(qAwardList);
            return false;
        }
        Query item(connection_, sql::selectItemCounts(itemRecNo));
        item.open();
        if (item.isEmpty()) {
            // Nothing left to count the winner on: the item is gone.
            transaction.commit();
            Rolling = false;
            return false;
        }
        const int total = item.asInteger(QStringLiteral("SumNumber"));
        // The item's own count, which the reset leaves as it is on the items
        // it keeps, so such an item keeps the places it had left.
        const int drawnOnItem = item.asInteger(QStringLiteral("ExcNum"));
        if (drawnOnItem >= total) {
            connection_.execute(sql::setItemDrawnAndFinished(drawnOnItem, true, itemRecNo));
            transaction.commit();
            Rolling = false;
            refreshView(qAwardItem);
            return false;
        }
        qAwardList.append();
        qAwardList.setField(QStringLiteral("sNo"), number);
        qAwardList.setField(QStringLiteral("sName"), name);
        qAwardList.setField(QStringLiteral("sCompcode"), company);
        qAwardList.setField(QStringLiteral("sTime"), itemRecNo);
        qAwardList.post();
        const int drawn = drawnOnItem + 1;
        const bool full = drawn >= total;
        connection_.execute(sql::setItemDrawnAndFinished(drawn, full, itemRecNo));
        if (qAward.isOpen() && qAward.locate(QStringLiteral("sNo;sCompCode"), {number, company})) {
            qAward.setField(QStringLiteral("Checked"), true);
            qAward.post();
        }
        journal::appendWinner(connection_, number, company, itemRecNo, winnerOrigin,
                              settings_.ATltle);
        committing = true;
        transaction.commit();
        if (itemRecNo == CurrentItemNo)
            CurDrawn = drawn;
        if (full)
            Rolling = false;
    } catch (...) {
        CurDrawn = drawnBefore;
        Rolling = rollingBefore;
        if (committing)
            return standsAfterFailedCommit(number, company, itemRecNo);
        resyncAfterFailedRecord();
        throw;
    }
    leavePool(number, company);
    try {
        refreshView(qAwardItem);
    } catch (const std::exception&) {
        // The winner is on record; the draw ends and says why.
        committedDespiteFailure_ = std::current_exception();
        failedReadingBack_ = true;
        Rolling = false;
    }
    return true;
}

// A commit that failed at the disk (a flush refused) may have left the
// record in the file all the same, and the next start would find it. So the
// file is opened again and asked. A record that stands counts as recorded;
// one that does not, or a file that cannot be asked, ends the record with
// the commit's failure.
bool DrawEngine::standsAfterFailedCommit(const QString& number, const QString& company,
                                         int itemRecNo) {
    const std::exception_ptr failure = std::current_exception();
    bool stands = false;
    try {
        connection_.reopen();
        stands = scalarOf(sql::countPersonWinsOnItem(number, company, itemRecNo)) > 0;
    } catch (const std::exception&) {
        recordUnverified_ = true;
    }
    resyncAfterFailedRecord();
    if (!stands)
        std::rethrow_exception(failure);
    committedDespiteFailure_ = failure;
    leavePool(number, company);
    // The draw stops on this winner anyway; the count is for the screen.
    Rolling = false;
    try {
        Query item(connection_, sql::selectItemCounts(itemRecNo));
        item.open();
        if (!item.isEmpty() && itemRecNo == CurrentItemNo)
            CurDrawn = item.asInteger(QStringLiteral("ExcNum"));
    } catch (const std::exception&) {
        // The record stands, which is what the operator is told.
    }
    return true;
}

int DrawEngine::scalarOf(const QString& statement) {
    Query query(connection_, statement);
    query.open();
    return query.scalarInteger();
}

// Reopened with the statement it holds, so it shows what was just written.
void DrawEngine::refreshView(DataSet& view) {
    if (view.isOpen())
        view.close();
    view.open();
}

// The rows the three views hold may be ahead of the rolled-back database, or
// read through a connection opened again since.
void DrawEngine::resyncAfterFailedRecord() {
    for (DataSet* view : {&qAwardItem, &qAwardList, &qAward}) {
        try {
            view->close();
            view->open();
        } catch (const Error&) {
            // Left closed; the next use opens it again. The first error is
            // the one the operator must see.
        }
    }
}

void DrawEngine::LoadCurrentItem() {
    qAwardItem.close();
    qAwardItem.setSql(sql::selectCurrentItem(CurrentItemNo));
    qAwardItem.open();
    if (qAwardItem.isEmpty()) {
        CurrentItemNo = FirstOpenItem();
        qAwardItem.close();
        qAwardItem.setSql(sql::selectCurrentItem(CurrentItemNo));
        qAwardItem.open();
    }
    if (qAwardItem.isEmpty()) {
        // No current item at all, so no draw can count a winner on a full one.
        clearCurrentItem();
        showStatus(kNoItemStatus);
        return;
    }
    copyCurrentItem();
    // As in takeCurrentItem: the next draw reads a range that failed now.
    try {
        followItemRange(CurrentItemNo);
    } catch (const std::exception&) {
        poolRangeKnown = false;
    }
    showStatus(QStringLiteral("现在抽取:") + CurItemName + QStringLiteral(", 奖品:") + CurPrize +
               QStringLiteral(", 共:") + QString::number(CurTotal) +
               QStringLiteral("人,准备抽取第:") + nextNumber(CurDrawn) + QStringLiteral("位."));
}

int DrawEngine::FirstOpenItem() {
    Query query(connection_, sql::selectFirstOpenItem());
    query.open();
    return query.scalarInteger();
}

void DrawEngine::clearCurrentItem() {
    CurrentItemNo = 0;
    PerDraw = 0;
    CurItemName.clear();
    CurPrize.clear();
    CurTotal = 0;
    CurDrawn = 0;
    CurFinale = false;
}

} // namespace tombolix
