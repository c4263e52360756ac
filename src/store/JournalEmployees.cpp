#include "store/JournalEmployees.h"

#include "platform/Database.h"
#include "platform/Seams.h"
#include "store/FailureText.h"
#include "store/Journal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <sqlite3.h>

namespace tombolix::journal::employees {

namespace {

// Lists shorter than this are read in a few milliseconds in place; longer
// ones on a worker, on a connection of its own.
constexpr int kReadInPlaceRows = 10000;

EmployeeDigest rowDigest(const QStringList& fields, const QVariantList& values) {
    const auto value = [&](const char* field) {
        for (int i = 0; i < fields.size() && i < values.size(); ++i)
            if (fields[i].compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return values[i];
        return QVariant();
    };
    return EmployeeDigest::ofValues(value("EmpCode"), value("EmpName"), value("CompCode"),
                                    value("DartNo"));
}

// Where the list was last found as the journal has it, and the engine's
// count of commits by other connections then: while no other connection has
// written since, the list can only have changed through this one, which
// journals every change it makes, and need not be read again.
struct ListSeen {
    const sqlite3* db = nullptr;
    QByteArray file;
    qint64 dataVersion = -1;
};

ListSeen& listSeen() {
    static ListSeen seen;
    return seen;
}

// The list as the journal last recorded it and as it is stored, and, where
// they differ, its rows: read in one transaction, so the digest is of
// exactly those rows.
struct Reading {
    Recorded recorded;
    EmployeeDigest digest;
    bool changed = false;
    DataSet::Snapshot rows;
};

Reading readList(Connection& connection, const QString& rowsSql) {
    Reading reading;
    reading.recorded = recorded(connection);
    reading.digest = EmployeeDigest::read(connection);
    reading.changed = reading.recorded.digest != reading.digest;
    if (reading.changed)
        reading.rows = DataSet::read(connection, rowsSql);
    return reading;
}

// On the draw's own connection, in a read transaction of its own.
Reading readInPlace(Connection& connection, const QString& rowsSql) {
    connection.execute(QStringLiteral("BEGIN"));
    Reading reading;
    try {
        reading = readList(connection, rowsSql);
    } catch (...) {
        connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
    connection.execute(QStringLiteral("COMMIT"));
    return reading;
}

// On a worker's own connection, while the window turns; the connection's
// read transaction ends as it closes.
Reading readOnWorker(Connection& like, EventPump& events, const QString& rowsSql) {
    Reading reading;
    workWhileTurning(events, [&] {
        Connection own;
        own.openLike(like);
        own.execute(QStringLiteral("BEGIN"));
        reading = readList(own, rowsSql);
    });
    return reading;
}

} // namespace

Recorded recorded(Connection& connection) {
    Query last(connection, QStringLiteral("select RecNo, Body from Journal where Kind in ('%1', "
                                          "'%2', '%3', '%4', '%5') order by RecNo desc limit 1")
                               .arg(kind::kImport, kind::kImportBegun, kind::kEmployeesCleared,
                                    kind::kEmployee, kind::kEmployeesFound));
    last.open();
    Recorded found;
    if (last.isEmpty())
        return found;
    found.entry = last.value(0).toLongLong();
    found.digest =
        EmployeeDigest::fromText(QJsonDocument::fromJson(last.value(1).toString().toUtf8())
                                     .object()
                                     .value(QStringLiteral("employees"))
                                     .toString());
    return found;
}

EmployeeDigest afterImport(Connection& connection, const EmployeeDigest& stored) {
    const Recorded was = recorded(connection);
    if (!was.digest)
        return EmployeeDigest::read(connection);
    EmployeeDigest digest = *was.digest;
    digest.add(stored);
    return digest;
}

void journalWrites(DataSet& employees) {
    employees.setWriteHook([](DataSet& set, const QStringList& fields, const QVariantList& before,
                              const QVariantList& after) {
        // Carried forward from the recorded digest: a list changed outside
        // the program before this edit stays unlike the journal's digest,
        // and is found so.
        const Recorded was = recorded(set.connection());
        QString digest;
        if (was.digest) {
            EmployeeDigest changed = *was.digest;
            if (!before.isEmpty())
                changed.remove(rowDigest(fields, before));
            if (!after.isEmpty())
                changed.add(rowDigest(fields, after));
            digest = changed.text();
        }
        appendEmployeeChange(set.connection(), fields, before, after, digest);
    });
}

bool followBeforeDraw(Connection& connection, EventPump& events, DataSet& pool) {
    if (!connection.isOpen() || connection.isReadOnly() || !exists(connection))
        return false;
    try {
        const QByteArray file = sqlite3_db_filename(connection.handle(), "main");
        const qint64 version = dataVersion(connection);
        ListSeen& seen = listSeen();
        if (seen.db == connection.handle() && seen.file == file && seen.dataVersion == version)
            return false;
        Reading reading = !pool.isOpen() || pool.recordCount() < kReadInPlaceRows
                              ? readInPlace(connection, pool.sql())
                              : readOnWorker(connection, events, pool.sql());
        if (reading.changed) {
            appendEmployeesFound(connection, reading.digest.text(),
                                 reading.recorded.digest.has_value());
            pool.close();
            pool.openFrom(std::move(reading.rows));
        }
        // Only when no other connection wrote meanwhile.
        if (dataVersion(connection) == version)
            seen = {connection.handle(), file, version};
        return reading.changed;
    } catch (const std::exception& e) {
        throw failureKeeping(e, QStringLiteral("抽奖前没能核对员工资料并记入事件日志，"
                                               "这次没有抽奖。"));
    }
}

void forgetListSeen() {
    listSeen() = {};
}

} // namespace tombolix::journal::employees
