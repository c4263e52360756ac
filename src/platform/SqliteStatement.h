#pragma once

// The engine's prepared statements as the database layer runs them; for the
// layer's own units only.
#include "platform/Database.h"

#include <sqlite3.h>

namespace tombolix::sqlite {

QString engineText(sqlite3* db);
// The engine's latest failure on the connection: its text and extended code.
DbError engineError(sqlite3* db);

// A column of the statement's current row as the data sets hold it.
inline QVariant columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                              sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant();
    }
}

// A prepared statement, taken from the connection's idle statements when the
// same text ran before and handed back to them when done.
class Statement {
public:
    Statement(Connection& connection, const QString& sql)
        : connection_(connection), db_(connection.handle()), sql_(sql),
          stmt_(connection.takeIdleStatement(sql)) {
        if (stmt_)
            return;
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, &tail) != SQLITE_OK)
            throw engineError(db_);
        // Only one statement per call: text left over means a value broke out
        // of its literal, and it must not run.
        if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
            sqlite3_finalize(stmt_);
            throw DbError(QStringLiteral("more than one statement in: %1").arg(sql));
        }
        if (!stmt_)
            throw DbError(QStringLiteral("no statement in: %1").arg(sql));
    }
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // Kept only for the handle it was prepared on.
        if (connection_.isOpen() && connection_.handle() == db_)
            connection_.keepIdleStatement(sql_, stmt_);
        else
            sqlite3_finalize(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            int rc;
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt_, i + 1);
            } else if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Int ||
                       v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt) {
                rc = sqlite3_bind_int64(stmt_, i + 1, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                rc = sqlite3_bind_double(stmt_, i + 1, v.toDouble());
            } else {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, i + 1, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                throw engineError(db_);
        }
    }

    // True while there is a row.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw engineError(db_);
    }

    QVariant column(int i) const { return columnValue(stmt_, i); }

    sqlite3_stmt* get() const { return stmt_; }

private:
    Connection& connection_;
    sqlite3* db_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace tombolix::sqlite
