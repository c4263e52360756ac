#include "engine/DrawEngine.h"

#include "engine/DrawTexts.h"
#include "platform/MessageBox.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <QSet>
#include <algorithm>

// The pool narrowed to the people the current item's range admits, and how
// many may still win an item.

namespace tombolix {

using namespace drawtext;

void DrawEngine::followItemRange(int itemRecNo) {
    AwardRange range = awardrange::read(connection_, itemRecNo);
    // Rows another program wrote go into the journal before anybody is drawn
    // under them.
    const auto noted = notedRanges_.find(itemRecNo);
    if (itemRecNo != 0 && (noted == notedRanges_.end() || noted->second != range)) {
        awardrange::noteFound(connection_, itemRecNo, range);
        notedRanges_[itemRecNo] = range;
    }
    if (poolRangeKnown && range == poolRange)
        return;
    poolRange = std::move(range);
    poolRangeKnown = true;
    filterPool();
}

void DrawEngine::excludeOutsideRange(std::vector<bool>& excluded) const {
    if (!poolRange.limited())
        return;
    const int company = qEmpNoList.fieldIndex(QStringLiteral("CompCode"));
    const int department = qEmpNoList.fieldIndex(QStringLiteral("DartNo"));
    // No list of rows stands for every row (see rebuildPool).
    const bool everyRow = personRows_.empty();
    const int people = everyRow ? int(excluded.size()) : int(personRows_.size());
    for (int i = 0; i < people; ++i) {
        const int row = everyRow ? i : personRows_[size_t(i)];
        if (!poolRange.admits(qEmpNoList.viewValue(row, company).toString(),
                              qEmpNoList.viewValue(row, department).toString()))
            excluded[size_t(row)] = true;
    }
}

int DrawEngine::mayWinCount(int itemRecNo) {
    const AwardRange range = awardrange::read(connection_, itemRecNo);
    const int pool =
        poolRangeKnown && range == poolRange ? int(PoolKeys.size()) : poolCountIn(range);
    return pool + whiteListMayWin(itemRecNo);
}

int DrawEngine::poolCountIn(const AwardRange& range) {
    if (!tallyValid_) {
        tally_.clear();
        const bool known = qEmpNoList.isOpen() && !listExcluded_.empty() &&
                           listExcluded_.size() == size_t(qEmpNoList.recordCount());
        if (known) {
            const int company = qEmpNoList.fieldIndex(QStringLiteral("CompCode"));
            const int department = qEmpNoList.fieldIndex(QStringLiteral("DartNo"));
            const bool everyRow = personRows_.empty();
            const int people = everyRow ? int(listExcluded_.size()) : int(personRows_.size());
            for (int i = 0; i < people; ++i) {
                const int row = everyRow ? i : personRows_[size_t(i)];
                if (!listExcluded_[size_t(row)])
                    ++tally_[{qEmpNoList.viewValue(row, company).toString(),
                              qEmpNoList.viewValue(row, department).toString()}];
            }
        }
        tallyValid_ = true;
        tallyEpoch_ = known ? personsEpoch_ : 0;
    }
    int count = 0;
    for (auto group = tally_.cbegin(); group != tally_.cend(); ++group)
        if (range.admits(group.key().first, group.key().second))
            count += group.value();
    return count;
}

// As the draw's white-list choice decides: only with the white list on, not
// at all when the item's last open entry may not win, and each person once.
int DrawEngine::whiteListMayWin(int itemRecNo) {
    if (!settings_.IsBlank)
        return 0;
    Query rows(connection_, sql::selectOpenWhiteRowsOfItem(itemRecNo));
    rows.open();
    const int number = rows.fieldIndex(QStringLiteral("sNo"));
    const int company = rows.fieldIndex(QStringLiteral("sCompCode"));
    const auto person = [&](int row) {
        return QPair<QString, QString>{rows.viewValue(row, number).toString(),
                                       rows.viewValue(row, company).toString()};
    };
    const int count = rows.recordCount();
    if (count == 0 || IsExcluded(person(count - 1).first, person(count - 1).second))
        return 0;
    QSet<QPair<QString, QString>> people;
    for (int row = 0; row < count; ++row) {
        const QPair<QString, QString> one = person(row);
        if (!people.contains(one) && !IsExcluded(one.first, one.second))
            people.insert(one);
    }
    return int(people.size());
}

bool DrawEngine::confirmFewerThanPlaces() {
    if (CurrentItemNo == 0 || CurTotal == 0 || !qEmpNoList.isOpen() || qEmpNoList.isEmpty())
        return true;
    // Range rows another program wrote since the last draw count from now.
    followItemRange(CurrentItemNo);
    const int places = std::min(PerDraw, CurTotal - CurDrawn);
    const int count = mayWinCount(CurrentItemNo);
    // With nobody at all the draw says so at once, as it always has; only a
    // draw that would end halfway is asked about.
    if (count >= places || count == 0)
        return true;
    return MessageBox::show(kCaption,
                            QStringLiteral("可以中奖的只有 %1 人，少于剩余的 %2 个名额，继续吗？")
                                .arg(count)
                                .arg(places),
                            MessageBox::Icon::Question,
                            MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
}

} // namespace tombolix
