#include "platform/SqliteStatement.h"

namespace tombolix::sqlite {

QString engineText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace tombolix::sqlite
