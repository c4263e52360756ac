#include "layout/ColumnWidths.h"

#include <algorithm>

namespace tombolix::layout {

QList<int> spreadWidths(const QList<qint64>& shares, QList<int> wants, int available) {
    const qsizetype n = shares.size();
    qint64 wanted = 0;
    for (int& want : wants) {
        want = std::clamp(want, 0, available / 2);
        wanted += want;
    }
    QList<int> sizes(n, 0);
    QList<bool> fixed(n, false);
    qint64 rest = available;
    if (wanted >= available) {
        rest = 0;
        for (qsizetype i = 0; i < n; ++i)
            sizes[i] = int(wants[i] * available / wanted);
    } else {
        // The columns that their share leaves short keep what their texts
        // want; the rest is shared again among the others, until none is short.
        for (bool changed = true; changed;) {
            changed = false;
            rest = available;
            qint64 restShares = 0;
            for (qsizetype i = 0; i < n; ++i) {
                if (fixed[i])
                    rest -= wants[i];
                else
                    restShares += shares[i];
            }
            for (qsizetype i = 0; i < n; ++i) {
                if (fixed[i])
                    continue;
                if (restShares <= 0 || shares[i] * rest / restShares < wants[i]) {
                    fixed[i] = changed = true;
                    continue;
                }
                sizes[i] = int(shares[i] * rest / restShares);
            }
        }
        for (qsizetype i = 0; i < n; ++i)
            if (fixed[i])
                sizes[i] = wants[i];
    }
    // The last column takes what rounding left over.
    int used = 0;
    for (qsizetype i = 0; i + 1 < n; ++i)
        used += sizes[i];
    if (n > 0)
        sizes[n - 1] = available - used;
    return sizes;
}

} // namespace tombolix::layout
