#include "platform/FontStandIns.h"

namespace tombolix {

QStringList cjkFontStandIns() {
    return {
#ifdef Q_OS_WIN
        // Every Chinese Windows has these; other editions may lack some.
        QStringLiteral("Microsoft YaHei"), QStringLiteral("DengXian"), QStringLiteral("SimHei"),
        QStringLiteral("SimSun"), QStringLiteral("Microsoft JhengHei"),
#endif
        // Debian's CJK fonts, which Wine also offers to Windows programs.
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
}

} // namespace tombolix
