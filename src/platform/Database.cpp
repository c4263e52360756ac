#include "platform/Database.h"

#include "platform/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <new>
#include <sqlite3.h>

namespace tombolix {

using sqlite::engineText;
using sqlite::Statement;

// ---- Connection ------------------------------------------------------------

Connection::~Connection() {
    close();
}

QString Connection::connectionValue(const QString& connectionString, const QString& name) {
    // name=value pairs separated by ';'; a value may stand between double
    // quotes, where a ';' is part of it.
    int i = 0;
    const int n = int(connectionString.size());
    while (i < n) {
        const int eq = int(connectionString.indexOf(QLatin1Char('='), i));
        if (eq < 0)
            break;
        const QString key = connectionString.mid(i, eq - i).trimmed();
        int j = eq + 1;
        QString value;
        if (j < n && connectionString[j] == QLatin1Char('"')) {
            const int close = int(connectionString.indexOf(QLatin1Char('"'), j + 1));
            value = connectionString.mid(j + 1, close < 0 ? -1 : close - j - 1);
            j = close < 0 ? n : close + 1;
            const int semi = int(connectionString.indexOf(QLatin1Char(';'), j));
            j = semi < 0 ? n : semi + 1;
        } else {
            const int semi = int(connectionString.indexOf(QLatin1Char(';'), j));
            value = connectionString.mid(j, semi < 0 ? -1 : semi - j);
            j = semi < 0 ? n : semi + 1;
        }
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
        i = j;
    }
    return QString();
}

void Connection::open() {
    if (isOpen())
        return;
    openFile(connectionValue(connectionString_, QStringLiteral("Data Source")),
             connectionValue(connectionString_, QStringLiteral("Jet OLEDB:Database Password")),
             false);
}

void Connection::reopen() {
    close();
    openFile(openedPath_, openedKey_, false);
}

void Connection::openFile(const QString& path, const QString& key, bool create) {
    openWith(path, key, create, false);
}

void Connection::openLike(const Connection& other) {
    openWith(other.openedPath_, other.openedKey_, false, false, other.isOpen());
}

void Connection::openFileReadOnly(const QString& path, const QString& key) {
    openWith(path, key, false, true);
}

namespace {

// The engine's name for a file opened for reading only. With a writer's
// companion file beside it (the write-ahead log, a rollback journal) the file
// is read through it ("mode=ro"); without one the file alone holds every
// change, and it is read as it lies ("immutable=1"), which makes no
// companion files: the only way at all in a folder that cannot be written.
QByteArray readOnlyUri(const QString& absolutePath) {
    const bool writerBeside = QFileInfo::exists(absolutePath + QLatin1String("-wal")) ||
                              QFileInfo::exists(absolutePath + QLatin1String("-journal"));
    QByteArray uri = QByteArrayLiteral("file:");
    // Percent-encoded so '?', '#' and '%' in a name stay part of it; a
    // Windows path gains the slash a URI's path begins with.
    if (!absolutePath.startsWith(QLatin1Char('/')))
        uri += '/';
    uri += QUrl::toPercentEncoding(absolutePath, "/:");
    uri += writerBeside ? QByteArrayLiteral("?mode=ro") : QByteArrayLiteral("?immutable=1");
    return uri;
}

} // namespace

void Connection::openWith(const QString& path, const QString& key, bool create, bool readOnly,
                          bool heldHere) {
    close();
    openedPath_ = path;
    openedKey_ = key;
    // The engine takes an empty file for a new database; for an event's file
    // that means it was lost, which must show when connecting.
    if (!create && QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
        throw DbError(QStringLiteral("file is empty, not a database: %1").arg(path), SQLITE_NOTADB);
    // The engine would make a new file where none is when reading one.
    if (readOnly && !QFileInfo(path).isFile())
        throw DbError(QStringLiteral("unable to open database file: %1").arg(path),
                      SQLITE_CANTOPEN);
    // A file this process has open has its companions as the engine wants
    // them; opening and closing it once more would take the engine's locks
    // on it away (they belong to the process, and any close lets them go).
    if (!create && !readOnly && !heldHere)
        freeCompanionFiles(path);
    sqlite3* db = nullptr;
    // One thread uses a connection, so the engine's lock around every call,
    // some millions of them when a large list is read, is left out.
    const int flags =
        readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray file = readOnly ? readOnlyUri(absolute) : absolute.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, flags, nullptr) != SQLITE_OK) {
        const DbError error = sqlite::engineError(db);
        sqlite3_close(db);
        throw DbError(QStringLiteral("%1: %2").arg(error.text(), path), error.code());
    }
    const QByteArray k = key.toUtf8();
    try {
        // An empty key means a plain file: the engine refuses to set it.
        if (!k.isEmpty() && sqlite3_key(db, k.constData(), int(k.size())) != SQLITE_OK)
            throw sqlite::engineError(db);
        db_ = db;
        // Reading the schema proves the key: a wrong key or a file that is
        // not an encrypted database fails here with the engine's text.
        execute(QStringLiteral("select count(*) from sqlite_master"));
        // Another copy of the program may hold the file: wait for its lock
        // instead of failing at once.
        sqlite3_busy_timeout(db, kLockWaitMs);
        if (!readOnly) {
            // A posted row is on disk when the call returns.
            execute(QStringLiteral("PRAGMA journal_mode=WAL"));
            execute(QStringLiteral("PRAGMA synchronous=FULL"));
        }
    } catch (const DbError&) {
        finalizeIdleStatements();
        db_ = nullptr;
        sqlite3_close(db);
        throw;
    }
}

void Connection::close() {
    if (db_) {
        finalizeIdleStatements();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        savepointDepth_ = 0;
    }
}

void Connection::setLockWait(int milliseconds) {
    if (db_)
        sqlite3_busy_timeout(db_, milliseconds);
}

bool Connection::isReadOnly() const {
    return sqlite3_db_readonly(handle(), "main") == 1;
}

bool Connection::reopenIfWritable() {
    if (!isReadOnly())
        return false;
    if (!freeCompanionFiles(openedPath_))
        return false;
    reopen();
    return true;
}

bool Connection::freeCompanionFiles(const QString& path) {
    // Asked by opening it for writing, which answers for the user the
    // program runs as; nothing is written.
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadWrite))
        return false;
    file.close();
    // The engine made its companion files as protected as the file was when
    // it ran on a protected file; left so, they would keep the file from
    // being opened once its own protection is lifted.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion) &&
            !(QFile::permissions(companion) & QFileDevice::WriteOwner) &&
            !QFile::setPermissions(companion, file.permissions()))
            throw FileError(
                QStringLiteral("数据库文件旁边的 %1 是只读的，数据库文件无法打开。\n"
                               "请让这个文件可以写入（或在程序关闭时删除它），再重新启动程序。")
                    .arg(QDir::toNativeSeparators(companion)));
    }
    return true;
}

sqlite3_stmt* Connection::takeIdleStatement(const QString& sql) {
    for (auto it = idleStatements_.begin(); it != idleStatements_.end(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* stmt = it->second;
            idleStatements_.erase(it);
            return stmt;
        }
    }
    return nullptr;
}

void Connection::keepIdleStatement(const QString& sql, sqlite3_stmt* stmt) {
    if (!stmt)
        return;
    // The least recently used statement goes when the list is full; texts
    // with literals in them seldom come again.
    constexpr size_t kMaxIdle = 48;
    if (idleStatements_.size() >= kMaxIdle) {
        sqlite3_finalize(idleStatements_.front().second);
        idleStatements_.erase(idleStatements_.begin());
    }
    try {
        idleStatements_.emplace_back(sql, stmt);
    } catch (const std::bad_alloc&) {
        sqlite3_finalize(stmt); // called from a destructor: nothing may escape
    }
}

void Connection::finalizeIdleStatements() {
    for (auto& idle : idleStatements_)
        sqlite3_finalize(idle.second);
    idleStatements_.clear();
}

sqlite3* Connection::handle() const {
    if (!db_)
        throw DbError(QStringLiteral("The database connection is not open."), DbError::kNotOpen);
    return db_;
}

QString Connection::engineMessage() const {
    return engineText(db_);
}

int Connection::execute(const QString& sql) {
    return execute(sql, {});
}

int Connection::execute(const QString& sql, const QVariantList& values) {
    Statement stmt(*this, sql);
    stmt.bind(values);
    while (stmt.step()) {
    }
    return sqlite3_column_count(stmt.get()) > 0 ? 0 : sqlite3_changes(db_);
}

void Connection::executeScript(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : engineMessage();
        sqlite3_free(message);
        throw DbError(text, sqlite3_extended_errcode(db_));
    }
}

qint64 Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(handle());
}

// ---- Transaction -----------------------------------------------------------

Transaction::Transaction(Connection& connection) : connection_(connection) {
    if (connection_.savepointDepth_ == 0) {
        // Take the write lock now: a deferred start could fail half-way when
        // another copy of the program writes at the same time.
        connection_.execute(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        name_ = QStringLiteral("tx%1").arg(connection_.savepointDepth_);
        connection_.execute(QStringLiteral("SAVEPOINT ") + name_);
    }
    ++connection_.savepointDepth_;
}

Transaction::~Transaction() {
    if (done_ || !connection_.isOpen())
        return;
    --connection_.savepointDepth_;
    try {
        if (name_.isEmpty()) {
            connection_.execute(QStringLiteral("ROLLBACK"));
        } else {
            connection_.execute(QStringLiteral("ROLLBACK TO ") + name_);
            connection_.execute(QStringLiteral("RELEASE ") + name_);
        }
    } catch (const DbError&) {
        // Rolling back can only fail when the engine has already rolled back.
    }
}

void Transaction::commit() {
    if (done_)
        return;
    connection_.execute(name_.isEmpty() ? QStringLiteral("COMMIT")
                                        : QStringLiteral("RELEASE ") + name_);
    done_ = true;
    --connection_.savepointDepth_;
}

} // namespace tombolix
