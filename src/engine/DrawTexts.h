#pragma once

// What the draw engine's units share: the texts the draw shows, its pauses
// and the shapes of its status line. Internal to src/engine.

#include "engine/NextNumber.h"

#include <QString>

namespace tombolix::drawtext {

inline const QString kCaption = QStringLiteral("系统提示");
inline const QString kNoItemMessage = QStringLiteral("未设置奖项，请先设置奖项！");
inline const QString kEmptyPoolMessage = QStringLiteral("员工资料为空，请先导入员工资料!");
inline const QString kNobodyLeftMessage = QStringLiteral("没有可以中奖的人员了！");
inline const QString kAllDrawnStatus = QStringLiteral("奖项已经抽完，请先设置奖项！");
inline const QString kRollingPrefix = QStringLiteral("本次中奖者是:");
inline const QString kNobodyLeftName = QStringLiteral("没有可以中奖的人员了");
inline const QString kNotRecordedName = QStringLiteral("本次中奖结果未能记录");
inline const QString kUnconfirmedName = QStringLiteral("本次中奖结果无法确认");
inline const QString kRecordingName = QStringLiteral("正在记录中奖结果，请稍候…");
inline const QString kAllDrawnName = QStringLiteral("本奖项已经抽完");

constexpr int kRollingPauseMs = 50;
// A stop pressed sooner after the start waits until the names have rolled
// this long, so the hall sees every draw's rolling.
constexpr int kLeastRollingMs = 800;
constexpr int kSpinPauseMs = 10;
constexpr int kWinnerPauseMs = 1000;
// A record that waits for another program's lock: one try, then turns of
// the event loop a short pause apart before the next.
constexpr int kRecordSliceMs = 10;
constexpr int kTurnsBetweenTries = 10;
constexpr int kTurnPauseMs = 2;
// With the batch setting on, a draw of this many winners or more fixes them
// one after another without spins or pauses; a smaller one keeps its pace,
// as the hall follows each of its names.
constexpr int kBatchLeast = 20;
// Blanks and control characters at both ends, as the screen shows a value.
inline QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

inline QString drawingStatus(const QString& item, const QString& prize, int total, int drawn) {
    return QStringLiteral("现在抽取:") + item + QStringLiteral(", 奖品:") + prize +
           QStringLiteral(", 共:") + QString::number(total) + QStringLiteral("人,正在抽取第") +
           nextNumber(drawn) + QStringLiteral("位.");
}

// The status line once a fault has stopped the draw at a winner: what became
// of that winner ("未能记录", "已记入中奖名单", "无法确认是否已记录").
inline QString stoppedStatus(const QString& item, const QString& prize, int total, int drawn,
                             const QString& outcome) {
    return QStringLiteral("现在抽取:") + item + QStringLiteral(", 奖品:") + prize +
           QStringLiteral(", 共:") + QString::number(total) + QStringLiteral("人,第") +
           nextNumber(drawn) + QStringLiteral("位") + outcome + QStringLiteral(",抽奖已停止.");
}

inline const QString kNotRecorded = QStringLiteral("未能记录");
inline const QString kRecorded = QStringLiteral("已记入中奖名单");
inline const QString kUnconfirmed = QStringLiteral("无法确认是否已记录");

} // namespace tombolix::drawtext
