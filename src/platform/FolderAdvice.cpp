/*
 * Fallback that names no usual writable folder, so it always returns empty.
 */
#include "platform/FolderAdvice.h"

namespace tombolix {

QString writableFolderAdvice(const QString&) {
    return {};
}

} // namespace tombolix
