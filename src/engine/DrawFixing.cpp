// The draw's fixing phase: the spins, the winner chosen from the pool or the
// white list, recorded before it is shown, and what the screen and the box
// say when a fault stops the draw at a winner.
#include "engine/DrawEngine.h"
#include "engine/DrawTexts.h"
#include "engine/RevealPace.h"
#include "platform/MessageBox.h"
#include "platform/Seams.h"
#include "store/FailureText.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <QElapsedTimer>
#include <QPair>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace tombolix {

using namespace drawtext;

void DrawEngine::DrawWinners(int itemRecNo) {
    Rolling = true;
    screen_.drawPhase(DrawPhase::Fixing);
    winnerIndex = 1;
    // Set when a fault ended the draw at a winner; the status line keeps
    // saying whether that winner was recorded once the draw is over.
    QString failureStatus;
    bool told = false;
    const bool atOnce = settings_.BatchAtOnce && PerDraw >= kBatchLeast;
    // The item drawn, as its winners are shown and re-drawn: a command the
    // operator gives meanwhile (another item chosen, the screen refreshed)
    // changes the current item, not the one this draw records on.
    drawnItemName_ = CurItemName;
    drawnPrize_ = CurPrize;
    // The win sound of a revealed winner plays on into the pause after them.
    bool winSoundPlays = false;
    while (winnerIndex <= PerDraw) {
        startSound(QStringLiteral("begin.wav"));
        winSoundPlays = false;
        if (!Rolling)
            break;
        const Fixed fixed = fixWinner(itemRecNo, atOnce, failureStatus, told);
        if (fixed == Fixed::Again)
            continue;
        if (fixed == Fixed::End)
            break;
        if (fixed == Fixed::Revealed)
            winSoundPlays = true;
        else
            sounds_.close();
        // The audience sees the winner at once, before the pause; a batch
        // fixed at once pauses only after its last winner.
        if (!atOnce || winnerIndex == PerDraw) {
            screen_.showNow();
            events_.sleep(kWinnerPauseMs);
        }
        if (winnerIndex == std::numeric_limits<int>::max())
            break;
        ++winnerIndex;
    }
    if (!winSoundPlays)
        startSound(QStringLiteral("end.wav"));
    try {
        LoadCurrentItem();
    } catch (const std::exception&) {
        // A box has told how the draw ended, and the status line says it;
        // the same fault once more would only hide that.
        if (!told) {
            Rolling = false;
            StopRequested = false;
            throw;
        }
    }
    if (!failureStatus.isEmpty())
        showStatus(failureStatus);
    Rolling = false;
    StopRequested = false;
}

DrawEngine::Fixed DrawEngine::fixWinner(int itemRecNo, bool atOnce, QString& failureStatus,
                                        bool& told) {
    std::optional<Candidate> winner;
    bool fromWhiteList = false;
    recordUnverified_ = false;
    const int drawnBefore = CurDrawn;
    const auto unrecorded = [&](const std::exception& failure) {
        failureStatus = stoppedStatus(CurItemName, CurPrize, CurTotal, CurDrawn,
                                      recordUnverified_ ? kUnconfirmed : kNotRecorded);
        endWithUnrecordedWinner(winner, failure, failureStatus);
        told = true;
        return Fixed::End;
    };
    try {
        if (!currentItemHasPlaces(itemRecNo))
            return Fixed::End;
        events_.processEvents();
        showStatus(redraw.running ? redrawStatus(redraw)
                                  : drawingStatus(CurItemName, CurPrize, CurTotal, CurDrawn));

        // iTime + 1 spins, iTime kept to what the settings dialog offers.
        // A close (Esc) cuts them short: the one spinning then is fixed.
        // A batch fixed at once spins once.
        const int lastSpin = atOnce ? 0 : shownCycleCount(settings_.iTime);
        for (int spin = 0;; ++spin) {
            winner = Spin();
            if (!winner || spin == lastSpin || !Rolling)
                break;
        }
        if (settings_.IsBlank) {
            if (auto designated = whiteListWinner(itemRecNo)) {
                winner = designated;
                fromWhiteList = true;
            }
        }
        if (!winner) {
            // The last one shown was someone who may not win.
            showNobodyAsWinner(kNobodyLeftName);
            showNotice(kNobodyLeftMessage);
            told = true;
            return Fixed::End;
        }
        showRecording();
        events_.processEvents();
        // A dialog opened just now may have taken the winner out of the draw
        // (black-listed, deleted, put on a white list); this winner is drawn
        // again from the lists as they stand now.
        if (!stillMayWin(*winner, fromWhiteList, itemRecNo)) {
            reopenLists();
            refreshView(qAwardList);
            return Fixed::Again;
        }
        winnerOrigin = {winner->department, fromWhiteList,
                        int(fromWhiteList ? WhiteKeys.size() : PoolKeys.size()), redraw.running};
    } catch (const std::exception& e) {
        // Nothing of this winner was written.
        return unrecorded(e);
    }

    bool recorded = false;
    try {
        recorded = recordWhenFree(*winner, itemRecNo);
    } catch (const std::exception& e) {
        return unrecorded(e);
    }
    if (!recorded) {
        // Already on record (another copy of the program), or the item
        // filled up or went: nobody is this place's winner.
        if (Rolling)
            return Fixed::Again;
        showNobodyAsWinner(kAllDrawnName);
        return Fixed::End;
    }

    // The record has committed: from here on the winner stands, whatever
    // fails.
    const QString shownNumber = trimmed(winner->number);
    const QString shownName = trimmed(winner->name);
    const QString shownDepartment = trimmed(winner->department);
    const bool revealed = !committedDespiteFailure_ && revealsNextWinner(atOnce);
    bool onRecord = true;
    try {
        if (revealed)
            revealWinner(*winner, RevealPace::winnerLengthMs(settings_.RevealSeconds, PerDraw));
        ShowCandidate(shownNumber, trimmed(winner->company), shownDepartment, shownName);
        events_.processEvents();
        // A dialog opened just now may have removed the winner again.
        onRecord = scalarOf(sql::countPersonWins(winner->number, winner->company)) > 0;
    } catch (const std::exception&) {
        if (!committedDespiteFailure_) {
            committedDespiteFailure_ = std::current_exception();
            failedReadingBack_ = true;
        }
    }
    if (onRecord) {
        shownWinners.push_back({winner->number, winner->name, winner->company, winner->department,
                                itemRecNo, drawnItemName_, drawnPrize_});
        screen_.addWinnerLabel(shownNumber, shownName, PerDraw, winnerIndex, shownDepartment);
        screen_.winnerFixed(shownNumber, trimmed(winner->company), shownName);
    }
    if (committedDespiteFailure_) {
        failureStatus = stoppedStatus(CurItemName, CurPrize, CurTotal, drawnBefore, kRecorded);
        showStatus(failureStatus);
        tellCommitTrouble(*winner);
        told = true;
        return Fixed::End;
    }
    if (revealed && onRecord) {
        // The name and the photo are up: the win sound comes with them.
        startSound(QStringLiteral("end.wav"));
        return Fixed::Revealed;
    }
    return Fixed::Next;
}

void DrawEngine::showRecording() {
    const int width = settings_.gdNumer > 0 ? std::min(settings_.gdNumer, 20) : 4;
    screen_.setRollingNumber(QString(width, QLatin1Char('-')));
    screen_.setRollingName(kRecordingName);
}

bool DrawEngine::recordWhenFree(const Candidate& winner, int itemRecNo) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            connection_.setLockWait(kRecordSliceMs);
            // Whatever runs between the tries waits for a lock as always.
            const auto sliceOver =
                qScopeGuard([this] { connection_.setLockWait(Connection::kLockWaitMs); });
            try {
                return RecordWinner(winner.number, winner.name, QString::number(itemRecNo),
                                    winner.company);
            } catch (const DbError& e) {
                if ((e.code() & 0xff) != SQLITE_BUSY || waited.elapsed() >= Connection::kLockWaitMs)
                    throw;
            }
        }
        // The window answers within a few milliseconds between the tries,
        // which a screen reader walking the window needs.
        for (int turn = 0; turn < kTurnsBetweenTries; ++turn) {
            events_.processEvents();
            events_.sleep(kTurnPauseMs);
        }
    }
}

// The person stays on the display as nobody's winner: the number blanked,
// the name line saying why.
void DrawEngine::showNobodyAsWinner(const QString& rollingName) {
    const int width = settings_.gdNumer > 0 ? std::min(settings_.gdNumer, 20) : 4;
    screen_.setRollingNumber(QString(width, QLatin1Char('-')));
    screen_.setRollingName(rollingName);
    screen_.showNow();
}

void DrawEngine::endWithUnrecordedWinner(const std::optional<Candidate>& winner,
                                         const std::exception& failure, const QString& status) {
    Rolling = false;
    sounds_.close();
    showNobodyAsWinner(recordUnverified_ ? kUnconfirmedName : kNotRecordedName);
    showStatus(status);
    screen_.showNow();
    if (!winner) {
        MessageBox::show(kCaption,
                         QStringLiteral("第%1位中奖者没有抽出，没有记入中奖名单。\n"
                                        "原因：%2\n"
                                        "本次抽奖已停止。排除故障后可以继续抽奖。")
                             .arg(nextNumber(CurDrawn), failureText(failure)),
                         MessageBox::Icon::Warning);
        return;
    }
    const QString person =
        QStringLiteral("%1（工号 %2）").arg(trimmed(winner->name), trimmed(winner->number));
    const QString text =
        recordUnverified_
            ? QStringLiteral(
                  "无法确认%1是否已记入中奖名单：写入出错后，数据库文件也无法重新打开。\n"
                  "原因：%2\n"
                  "本次抽奖已停止。请排除故障、重新启动程序后，在获奖名单（F11）中查看。")
                  .arg(person, failureText(failure))
            : QStringLiteral("%1没有记入中奖名单，本次不算中奖。\n"
                             "原因：%2\n"
                             "本次抽奖已停止。排除故障后可以继续抽奖。")
                  .arg(person, failureText(failure));
    MessageBox::show(kCaption, text, MessageBox::Icon::Warning);
}

void DrawEngine::tellCommitTrouble(const Candidate& winner) {
    Rolling = false;
    sounds_.close();
    screen_.showNow();
    QString cause;
    try {
        std::rethrow_exception(committedDespiteFailure_);
    } catch (const std::exception& e) {
        cause = failureText(e);
    }
    MessageBox::show(kCaption,
                     QStringLiteral("%1（工号 %2）已记入中奖名单。\n"
                                    "但%3出错：%4\n"
                                    "本次抽奖已停止。请先排除故障，再继续抽奖。")
                         .arg(trimmed(winner.name), trimmed(winner.number),
                              failedReadingBack_ ? QStringLiteral("记入之后读取数据库文件时")
                                                 : QStringLiteral("写入时"),
                              cause),
                     MessageBox::Icon::Warning);
}

bool DrawEngine::currentItemHasPlaces(int itemRecNo) {
    // Without the item's row no count could be raised for a winner.
    if (!qAwardItem.isOpen() || !qAwardItem.locate(QStringLiteral("RecNo"), {itemRecNo}))
        return false;
    if (qAwardItem.asInteger(QStringLiteral("ExcNum")) <
        qAwardItem.asInteger(QStringLiteral("SumNumber")))
        return true;
    qAwardItem.edit();
    qAwardItem.setField(QStringLiteral("IsExec"), true);
    qAwardItem.post();
    return false;
}

std::optional<DrawEngine::Candidate> DrawEngine::Spin() {
    // The pool holds only people who may win, so the one shown stands.
    // Esc reaches the draw during the spins, however many there are.
    events_.processEventsWhenDue();
    if (!pickRandomPoolRow())
        return std::nullopt;
    const Candidate passing = poolCandidate();
    ShowCandidate(trimmed(passing.number), trimmed(passing.company), trimmed(passing.department),
                  trimmed(passing.name));
    events_.sleep(kSpinPauseMs);
    return passing;
}

bool DrawEngine::mayWin(const Candidate& person) {
    return !IsExcluded(person.number, person.company) &&
           !IsOnWhiteList(person.number, person.company);
}

std::optional<DrawEngine::Candidate> DrawEngine::whiteListWinner(int itemRecNo) {
    LoadWhiteList(itemRecNo);
    if (WhiteKeys.empty() || !PickWhiteListRow(int(WhiteKeys.size()) - 1))
        return std::nullopt;
    // The entry loaded last decides whether the white list is used at all.
    if (IsExcluded(qAward.asString(QStringLiteral("sNo")),
                   qAward.asString(QStringLiteral("sCompCode"))))
        return std::nullopt;
    // Only entries whose person may still win are offered: one who already
    // won would get a label and no record.
    // One chance per person, however many rows list them (a list edited by
    // hand, an add stored twice): their first row stands for them.
    std::vector<int> open;
    QSet<QPair<QString, QString>> offered;
    for (int i = 0; i < int(WhiteKeys.size()); ++i) {
        if (!PickWhiteListRow(i))
            continue;
        const QPair<QString, QString> person{qAward.asString(QStringLiteral("sNo")),
                                             qAward.asString(QStringLiteral("sCompCode"))};
        if (offered.contains(person) || IsExcluded(person.first, person.second))
            continue;
        offered.insert(person);
        open.push_back(i);
    }
    const int choice =
        open.size() == 1 ? open.front() : open[size_t(random_.index(int(open.size())))];
    if (!PickWhiteListRow(choice))
        return std::nullopt;
    return Candidate{
        qAward.asString(QStringLiteral("sNo")), qAward.asString(QStringLiteral("sName")),
        qAward.asString(QStringLiteral("sCompCode")), qAward.asString(QStringLiteral("sDartNo"))};
}

} // namespace tombolix
