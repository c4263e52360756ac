/*
 * Turns the connection's latest engine failure into text and a DbError; a null handle reads as out
 * of memory.
 */
#include "platform/SqliteStatement.h"

namespace tombolix::sqlite {

QString engineText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

DbError engineError(sqlite3* db) {
    return DbError(engineText(db), db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM);
}

} // namespace tombolix::sqlite
