#pragma once

#include "engine/DrawScreen.h"
#include "engine/DrawSnapshot.h"
#include "engine/NoShow.h"
#include "platform/Database.h"
#include "store/AwardRange.h"
#include "store/Journal.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace tombolix {

struct Settings;
class EventPump;
class RandomSource;
class MediaPlayer;

// The draw: the main screen's five views of the Draw database, the current
// prize item, the pool, and the rules that decide who wins. One thread: a
// start or close command arrives nested inside a running draw through
// EventPump::processEvents, and the flags Rolling and StopRequested (and,
// while a winner is revealed, revealSkipped_) are the only link between the
// two.
//
// The class stands in seven files; its declarations are grouped below by the
// file that holds them, public and private alike.
class DrawEngine {
public:
    // A person as read from the pool or the white list, values as stored.
    struct Candidate {
        QString number;
        QString name;
        QString company;
        QString department;
        // The employee list's row the person was read from; 0 when they come
        // from the white list.
        qint64 row = 0;
    };

    // ---- DrawEngine.cpp: the views and the current item, the start, the
    // rolling loop, the white and black lists' checks, what the screen
    // shows and plays ----

    DrawEngine(Connection& connection, Settings& settings, DrawScreen& screen, EventPump& events,
               RandomSource& random, MediaPlayer& sounds);

    // Views, opened by the screen's refresh.
    DataSet qEmpNoList;
    DataSet qAwardList;
    DataSet qAwardBlank;
    DataSet qAward;
    DataSet qAwardItem;

    // The current prize item (CurrentItemNo 0: none).
    int CurrentItemNo = 0;
    QString CurItemName;
    QString CurPrize;
    int CurTotal = 0;
    int PerDraw = 0;
    int CurDrawn = 0;
    // The item is marked 压轴: each winner is revealed (DrawReveal.cpp).
    bool CurFinale = false;

    // Draw state.
    bool Rolling = false;
    bool StopRequested = false;
    int winnerIndex = 0;
    // Above 0 while a refresh or a pool rebuild lets events run: a start then
    // is ignored, for a draw would run on a half-built pool and move the
    // cursor the rebuilding walks on.
    int refreshDepth = 0;

    // Refresh steps: close and open the five views in their order; take the
    // current prize item from the first row of qAwardItem (then rebuildPool,
    // DrawPool.cpp).
    void reopenViews();
    // The same in two parts, so the program's first screen need not wait for
    // a large employee list: the views but the employee list, then the
    // employee list read on a worker with the lookups the pool needs, while
    // events run.
    void reopenViewsButEmployees();
    void readEmployees();
    void takeCurrentItem();
    // The lists as stored now, after the operator has changed them: the
    // black and white list views are read again and the pool follows them.
    // The current item and the screen stay as they are; WhiteKeys is rebuilt
    // before every white-list choice anyway.
    void reopenLists();
    // The idle status line for the current item.
    QString idleStatusText() const;

    // Enter, Space, the start picture. While a draw runs, a stop request.
    void ActStartExecute();
    // Esc or the exit picture while a draw runs: asks it to stop. Returns
    // false when no draw runs (the screen then asks the exit question).
    bool requestClose();
    // From the start of a draw to its end, also while Rolling is already
    // clear (the close command came, or the item filled up).
    bool isDrawing() const { return drawing_; }
    // One step of the rolling loop: a random person shown, then the pause.
    // False when the pool has nobody to show.
    bool RollingStep();

    // The white-list rows of the current item.
    std::vector<int> WhiteKeys;
    bool PickWhiteListRow(int index);
    void LoadWhiteList(int itemRecNo);
    bool IsExcluded(const QString& number, const QString& company);
    bool IsOnWhiteList(const QString& number, const QString& company);

    void ShowCandidate(const QString& number, const QString& company, const QString& department,
                       const QString& name);
    // The rolling number and name lines as ShowCandidate shows a person,
    // privacy kept where the settings ask for it.
    QString rollingNumberText(const QString& number) const;
    QString rollingNameText(const QString& company, const QString& department,
                            const QString& name) const;
    // The box of one of the draw's own notices, told to the screen while it
    // stands open.
    void showNotice(const QString& text);
    static QString PadNumber(const QString& text, int width, bool atRight);

    // ---- DrawPool.cpp: the pool, who may still win from the employee
    // list, one entry per person ----

    // The pool: for every person (number and company) of the pool view who
    // may win from it, the RecNo of the first row that lists them. Nobody
    // black-listed, nobody who has won, nobody with a white-list row. In the
    // view's order once rebuilt; a person leaving swaps the last one into
    // their place.
    std::vector<int> PoolKeys;
    // Rebuilds PoolKeys, letting events run before each row.
    void rebuildPool();
    // The person has won: out of the pool at once, whatever its size.
    void leavePool(const QString& number, const QString& company);
    bool PickPoolRow(int index);

    // ---- DrawRange.cpp: the pool narrowed to the people the current item's
    // range admits, and how many may still win an item ----

    // The range of the item the pool was last filtered for: only the people
    // it admits are in the pool.
    AwardRange poolRange;
    // False after the range could not be read: the next draw reads it
    // before anybody rolls, and a fault then stops that draw.
    bool poolRangeKnown = true;
    // Reads the item's range as stored now; the pool follows when it changed.
    void followItemRange(int itemRecNo);
    // How many people may still win the item as the lists, the winners and
    // its range stand: those of the pool it admits, and its white-list
    // designations the draw would still take. The pool's own size for the
    // item the pool is filtered for; any other item's range is counted over
    // a tally of the pool by company and department.
    int mayWinCount(int itemRecNo);
    // Before a draw: when some but fewer may win the current item than this
    // draw's places, asks whether to draw all the same. False: nothing
    // starts.
    bool confirmFewerThanPlaces();

    // ---- DrawFixing.cpp: the fixing phase, from the spins to the winners
    // recorded and shown ----

    // One spin of the fixing phase: a random person of the pool shown, then
    // the pause. Nothing when nobody in the pool may win.
    std::optional<Candidate> Spin();
    void DrawWinners(int itemRecNo);

    // ---- DrawRecording.cpp: a winner recorded, the checks the database
    // answers before that, the current item read back afterwards ----

    // What the draw knows of the winner RecordWinner records next, entered
    // in the journal with it.
    journal::WinnerOrigin winnerOrigin;
    bool RecordWinner(const QString& number, const QString& name, const QString& itemRecNoText,
                      const QString& company);
    void LoadCurrentItem();
    int FirstOpenItem();

    // ---- DrawNoShow.cpp: a winner not there when called, and the re-draw
    // of the places they leave ----

    // The last draw's winners as the panel shows them, and the re-draw the
    // absent ones leave.
    std::vector<ShownWinner> shownWinners;
    Redraw redraw;
    // After a draw has ended, while one of its winners is not yet marked.
    bool mayMarkAbsent() const;
    // Marks shownWinners[index] absent (WinnerRemoval.h) and adds the
    // place to the re-draw; the status line tells of it. False when no
    // mark is possible now or the winner's record has gone meanwhile.
    bool markAbsent(size_t index);

private:
    // ---- DrawEngine.cpp ----

    void runDraw();
    // The current item's fields from the first row of qAwardItem.
    void copyCurrentItem();
    void startSound(const QString& fileName);
    void showStatus(const QString& text);

    // ---- DrawPool.cpp ----

    bool pickRandomPoolRow();
    Candidate poolCandidate() const;
    // PoolKeys from the people found by the last rebuild and the lists.
    void filterPool();
    // The tally after the lists changed from `before` to listExcluded_.
    void followTally(const std::vector<bool>& before);
    void dropPoolEntry(int index);

    // ---- DrawRange.cpp ----

    // Marks the pool view's rows of people outside poolRange.
    void excludeOutsideRange(std::vector<bool>& excluded) const;
    // The item's white-list people the draw would still take.
    int whiteListMayWin(int itemRecNo);
    int poolCountIn(const AwardRange& range);

    // ---- DrawFixing.cpp ----

    // How the fixing of one winner ended: the next place is drawn (after a
    // reveal, whose win sound plays), the same place is drawn again, or the
    // draw is over.
    enum class Fixed { Next, Revealed, Again, End };
    // One winner, from the spins to the label. Every read and write on the
    // way ends in what the file holds: recorded and shown, not recorded and
    // said so, or unknown and said so. `told` is set once a box has told
    // the operator how the draw ended.
    Fixed fixWinner(int itemRecNo, bool atOnce, QString& failureStatus, bool& told);
    // RecordWinner, tried again in short slices while another program holds
    // the file, the window answering in between; each try is one whole
    // transaction, so the order of records and their wholeness stay.
    bool recordWhenFree(const Candidate& winner, int itemRecNo);
    // What the screen shows of a candidate whose record has not committed.
    void showRecording();
    bool mayWin(const Candidate& person);
    std::optional<Candidate> whiteListWinner(int itemRecNo);
    bool currentItemHasPlaces(int itemRecNo);
    // The draw's end when a winner could not be recorded, or stands only
    // after a failed commit: what the screen and the box then say.
    void endWithUnrecordedWinner(const std::optional<Candidate>& winner,
                                 const std::exception& failure, const QString& status);
    void tellCommitTrouble(const Candidate& winner);
    void showNobodyAsWinner(const QString& rollingName);

    // ---- DrawReveal.cpp: a winner of an item marked 压轴 revealed once
    // recorded ----

    // Whether the winner about to be fixed is revealed: not in a batch fixed
    // at once, nor after a start or a close ended a reveal of this draw.
    bool revealsNextWinner(bool atOnce) const;
    // The recorded winner revealed: the names pass slower and slower and the
    // number's characters settle (RevealPace.h), each frame from the event
    // pump; the winner's name is left to the caller. A start or a close
    // command ends it at once (Rolling is no sign: the record of an item's
    // last place clears it).
    void revealWinner(const Candidate& winner, int lengthMs);

    // ---- DrawRecording.cpp ----

    bool stillMayWin(const Candidate& person, bool fromWhiteList, int itemRecNo);
    void resyncAfterFailedRecord();
    bool standsAfterFailedCommit(const QString& number, const QString& company, int itemRecNo);
    void clearCurrentItem();
    int scalarOf(const QString& statement);
    void refreshView(DataSet& view);

    // ---- DrawNoShow.cpp ----

    // Before a start: makes the re-draw's item current for exactly its
    // places; false when no re-draw is pending (or it has no place left).
    bool beginRedraw();
    // After it: back to the item that was current once every place is
    // filled; a re-draw cut short (or `ended` false: a fault) leaves its
    // item current. The re-draw is over either way.
    void endRedraw(bool ended);

    // ---- The engine's own state ----

    Connection& connection_;
    Settings& settings_;
    DrawScreen& screen_;
    EventPump& events_;
    RandomSource& random_;
    MediaPlayer& sounds_;
    bool drawing_ = false;
    // While a winner is revealed; set once a start or a close ended a reveal,
    // so the draw's other winners are fixed without one.
    bool revealing_ = false;
    bool revealSkipped_ = false;
    // The name and prize of the item DrawWinners draws on, taken as it
    // begins (DrawFixing.cpp).
    QString drawnItemName_;
    QString drawnPrize_;
    // Left by the last RecordWinner whose commit failed: the failure when
    // the record stands in the file all the same; whether the file could
    // not be asked at all (DrawRecording.cpp, DrawFixing.cpp).
    std::exception_ptr committedDespiteFailure_;
    // The failure came after a commit that went through, when the file was
    // read back.
    bool failedReadingBack_ = false;
    bool recordUnverified_ = false;
    // Raised whenever the pool view is reopened or PoolKeys rebuilt, so a walk
    // over the pool notices a nested refresh that took over.
    unsigned poolEpoch_ = 0;
    // The epoch personRows_ was found in; rows of an older one mean nothing.
    unsigned personsEpoch_ = 0;
    // Per person, the pool view's row that stands for them (their first);
    // empty when every row is a person of its own.
    std::vector<int> personRows_;
    // Per row of the pool view, its place in PoolKeys, or -1.
    std::vector<int> poolSlot_;
    // Per row of the pool view, whether the lists or a win keep them out,
    // whatever the range: what a count for another item's range starts from.
    std::vector<bool> listExcluded_;
    // Those listExcluded_ leaves in, by company and department: built at the
    // first count after the pool was listed, then kept as people leave and
    // as the lists change (DrawPool.cpp, DrawRange.cpp).
    QHash<QPair<QString, QString>, int> tally_;
    bool tallyValid_ = false;
    // The epoch of the people the tally counts (0: none).
    unsigned tallyEpoch_ = 0;
    // The ranges this engine has held against the journal, by item: only a
    // range read otherwise is looked up there.
    std::map<int, AwardRange> notedRanges_;
};

} // namespace tombolix
