/*
 * Turns a caught exception into the text a message box shows: a Chinese sentence naming the cause,
 * then the exception's own text on a line of its own. Database errors are sorted by a few full
 * extended SQLite codes first, then by the primary code in their low byte. CHECK failures are
 * mapped through a table of guarded fields to a sentence naming the field's caption and its limit.
 * Other Error exceptions already carry their sentence and pass through unchanged. overlongValue
 * applies the same limits to values before a write, for files whose checks name only their table.
 */
#include "store/FailureText.h"

#include "platform/Error.h"

#include <QList>
#include <new>
#include <sqlite3.h>

namespace tombolix {

namespace {

// The fields the engine's checks guard, with the caption the program's grids
// and forms show for each. Text fields have a size; the others are integers
// of 32 bits or yes/no fields.
struct Field {
    const char* table;
    const char* name;
    const char* caption;
    int size; // characters; 0: an integer, -1: yes or no
};

// Table and field names are matched without regard to case. A pair not listed here gets no
// field-specific sentence.
const Field kFields[] = {
    {"EmpNo", "EmpCode", "工号", 50},
    {"EmpNo", "EmpName", "姓名", 50},
    {"EmpNo", "CompCode", "工厂名称", 100},
    {"EmpNo", "DartNo", "部门", 50},
    {"AwardItem", "iSeq", "排序", 0},
    {"AwardItem", "ItemName", "奖项", 50},
    {"AwardItem", "Awards", "奖品", 50},
    {"AwardItem", "SumNumber", "中奖人数", 0},
    {"AwardItem", "iNumber", "每次几个", 0},
    {"AwardItem", "IsExec", "已执行", -1},
    {"AwardItem", "ExcNum", "已抽人数", 0},
    {"Award", "sNo", "号码", 50},
    {"Award", "sName", "姓名", 50},
    {"Award", "sTime", "奖项", 0},
    {"Award", "Checked", "已抽中", -1},
    {"Award", "sCompCode", "公司", 100},
    {"Award", "sDartNo", "部门", 50},
    {"AwardBlank", "sNo", "号码", 50},
    {"AwardBlank", "sName", "姓名", 50},
    {"AwardBlank", "sCompCode", "公司", 100},
    {"AwardBlank", "sDartNo", "部门", 50},
    {"AwardList", "sNo", "中奖号码", 50},
    {"AwardList", "sName", "姓名", 50},
    {"AwardList", "sTime", "奖项", 0},
    {"AwardList", "sCompcode", "部门名称", 100},
};

// Linear scan over the small table. Returns a pointer into the static array, valid for the
// program's lifetime, or null when the pair is not listed.
const Field* findField(const QString& table, const QString& name) {
    for (const Field& f : kFields) {
        if (table.compare(QLatin1String(f.table), Qt::CaseInsensitive) == 0 &&
            name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// For example, {"EmpNo", "EmpName", "姓名", 50} gives "姓名最多 50 个字符". Size 0 gives the 32-bit integer
// range, and -1 gives the yes-or-no sentence.
QString fieldRule(const Field& f) {
    const QString caption = QString::fromUtf8(f.caption);
    if (f.size > 0)
        return QStringLiteral("%1最多 %2 个字符").arg(caption).arg(f.size);
    if (f.size < 0)
        return QStringLiteral("%1只能是“是”或“否”").arg(caption);
    return QStringLiteral("%1必须是 -2147483648 到 2147483647 之间的整数").arg(caption);
}

// The check's name as the engine's message gives it: "Table.Field" for the
// checks the schema names, the table alone for older files.
QString checkName(const QString& engineText) {
    // For the message "CHECK constraint failed: AwardItem.ItemName" this returns
    // "AwardItem.ItemName". A message without the prefix gives an empty string.
    const QString prefix = QStringLiteral("CHECK constraint failed: ");
    const qsizetype at = engineText.indexOf(prefix);
    return at < 0 ? QString() : engineText.mid(at + prefix.size()).trimmed();
}

// Either the extended code or the engine's wording is enough, so a DbError carrying a different
// code but the engine's message still counts.
bool isCheckFailure(const DbError& e) {
    return e.code() == SQLITE_CONSTRAINT_CHECK ||
           e.text().contains(QLatin1String("CHECK constraint failed"));
}

QString databaseCause(const DbError& e) {
    // The program's own not-open code is tested before any masking with 0xff could fold it into an
    // SQLite primary code.
    if (e.code() == DbError::kNotOpen)
        return QStringLiteral("数据库连接未打开");
    // Tested before the switch, where the CHECK failure's primary code SQLITE_CONSTRAINT would
    // give only the general rule sentence.
    if (isCheckFailure(e)) {
        const QString field = fieldFailure(e);
        return field.isEmpty() ? QStringLiteral("有一个值超出了它的字段所能容纳的长度或范围")
                               : field;
    }
    // Tested whole, because its primary code is SQLITE_IOERR, and masking would report it as a
    // disk read-write error.
    if (e.code() == SQLITE_IOERR_NOMEM)
        return QStringLiteral("内存不足");
    // The low 8 bits of an extended result code are its primary code. For example,
    // SQLITE_BUSY_SNAPSHOT lands in the SQLITE_BUSY case.
    switch (e.code() & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足，数据库文件无法写入");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库文件被其他程序占用，请关闭占用它的程序后再试");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件只读，无法写入");
    case SQLITE_IOERR:
        return QStringLiteral("磁盘读写错误");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件（文件不存在，或没有权限打开它）");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有权限访问数据库文件");
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏，或不是本程序的数据库文件");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_TOOBIG:
        return QStringLiteral("值太大，数据库无法保存");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据不符合数据库的规则");
    default:
        break;
    }
    // After a failed write the engine has already undone the transaction.
    if (e.text().startsWith(QLatin1String("cannot commit")))
        return QStringLiteral("数据库已撤销本次修改");
    return QStringLiteral("数据库操作失败");
}

} // namespace

// Tests DbError before Error, so a database failure gets the classified sentence rather than its
// raw text.
QString failureCause(const std::exception& error) {
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return databaseCause(*db);
    // The file units already say in Chinese what failed and why.
    if (const auto* other = dynamic_cast<const Error*>(&error))
        return other->text();
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("内存不足，操作没有完成");
    return QStringLiteral("程序出错，操作没有完成");
}

QString failureText(const std::exception& error) {
    const QString cause = failureCause(error);
    // A non-database Error's text already is the cause. Appending it again would print the same
    // sentence twice.
    if (dynamic_cast<const Error*>(&error) && !dynamic_cast<const DbError*>(&error))
        return cause;
    // For Error types the own text is text(). For any other exception it is what(), decoded with
    // the local 8-bit codec.
    const QString own = dynamic_cast<const Error*>(&error) ? static_cast<const Error&>(error).text()
                                                           : QString::fromLocal8Bit(error.what());
    // An empty own text leaves the cause alone, with no trailing newline.
    return own.isEmpty() ? cause : cause + QLatin1Char('\n') + own;
}

bool isFieldFailure(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    return db && isCheckFailure(*db);
}

// Gives a sentence only for a CHECK failure on a listed field. A check name without a dot, such as
// a bare "Award", or an unlisted field yields an empty string.
QString fieldFailure(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (!db || !isCheckFailure(*db))
        return QString();
    const QString name = checkName(db->text());
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const Field* f = findField(name.left(dot), name.mid(dot + 1));
    return f ? fieldRule(*f) : QString();
}

QString overlongValue(const QString& table,
                      const std::vector<std::pair<QString, QString>>& values) {
    // Lengths are counted in code points through toUcs4, so a character outside the Basic
    // Multilingual Plane counts once rather than as two UTF-16 units.
    for (const auto& [name, value] : values) {
        const Field* f = findField(table, name);
        // Unlisted names and integer or yes-or-no fields are skipped. Only the first overlong
        // value is reported, in the order the pairs are given.
        if (f && f->size > 0 && value.toUcs4().size() > f->size)
            return fieldRule(*f);
    }
    return QString();
}

// The kept line always follows, even when failureText is only the cause.
Error failureKeeping(const std::exception& error, const QString& kept) {
    return Error(failureText(error) + QLatin1Char('\n') + kept);
}

} // namespace tombolix
