#include "engine/DrawEngine.h"

// The pool narrowed to the people the current item's range admits.

namespace tombolix {

void DrawEngine::followItemRange(int itemRecNo) {
    AwardRange range = awardrange::read(connection_, itemRecNo);
    if (range == poolRange)
        return;
    poolRange = std::move(range);
    filterPool();
}

void DrawEngine::excludeOutsideRange(std::vector<bool>& excluded) const {
    if (!poolRange.limited())
        return;
    const int company = qEmpNoList.fieldIndex(QStringLiteral("CompCode"));
    const int department = qEmpNoList.fieldIndex(QStringLiteral("DartNo"));
    for (int row : personRows_)
        if (!poolRange.admits(qEmpNoList.viewValue(row, company).toString(),
                              qEmpNoList.viewValue(row, department).toString()))
            excluded[size_t(row)] = true;
}

} // namespace tombolix
