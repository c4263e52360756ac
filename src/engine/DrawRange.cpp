#include "engine/DrawEngine.h"

// The pool narrowed to the people the current item's range admits.

namespace tombolix {

void DrawEngine::followItemRange(int itemRecNo) {
    AwardRange range = awardrange::read(connection_, itemRecNo);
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

} // namespace tombolix
