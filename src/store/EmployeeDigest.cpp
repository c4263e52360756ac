/*
 * Computes the EmpNo digest declared in the header. RowHasher turns one row into sixteen 64-bit
 * words from two BLAKE2b-512 hashes. add and remove adjust the row count and add or subtract the
 * sixteen words with carry, dropping the last carry so the sum wraps at 2^1024. read streams the
 * table through the raw SQLite handle, and text and fromText convert the digest to and from
 * "rows:hex".
 */
#include "store/EmployeeDigest.h"

#include "platform/Database.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtEndian>
#include <sqlite3.h>

namespace tombolix {

namespace {

constexpr int kLanes = 2;
// Eight 64-bit words per lane make 512 bits, and two lanes fill the 16 words of Sum.
constexpr int kLaneWords = 8; // 512 bits

// A NULL column gives a null pointer and an empty view, so NULL hashes like an empty text.
QByteArrayView columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt, column) : 0);
}

} // namespace

class EmployeeDigest::RowHasher {
public:
    EmployeeDigest of(QByteArrayView number, QByteArrayView name, QByteArrayView company,
                      QByteArrayView department) {
        // Byte 0 is kept for the lane number. The rest of the buffer is rebuilt for each row,
        // reusing its storage.
        bytes_.resize(1);
        for (QByteArrayView value : {number, name, company, department}) {
            // The length in front of each value keeps ("ab", "c") apart from ("a", "bc").
            const quint32 size = qToLittleEndian(quint32(value.size()));
            bytes_.append(reinterpret_cast<const char*>(&size), sizeof size);
            bytes_.append(value);
        }
        Sum sum;
        for (int lane = 0; lane < kLanes; ++lane) {
            // Only the lane byte differs between the two hashes of a row.
            bytes_[0] = char(lane);
            hash_.reset();
            hash_.addData(bytes_);
            const QByteArrayView result = hash_.resultView();
            for (int word = 0; word < kLaneWords; ++word)
                sum[size_t(lane * kLaneWords + word)] =
                    qFromLittleEndian<quint64>(result.data() + word * 8);
        }
        return EmployeeDigest(1, sum);
    }

private:
    QCryptographicHash hash_{QCryptographicHash::Blake2b_512};
    QByteArray bytes_;
};

EmployeeDigest EmployeeDigest::ofRow(QByteArrayView number, QByteArrayView name,
                                     QByteArrayView company, QByteArrayView department) {
    return RowHasher().of(number, name, company, department);
}

EmployeeDigest EmployeeDigest::ofValues(const QVariant& number, const QVariant& name,
                                        const QVariant& company, const QVariant& department) {
    // A null QVariant converts to an empty string, so it digests like a NULL column that read
    // finds.
    return ofRow(number.toString().toUtf8(), name.toString().toUtf8(), company.toString().toUtf8(),
                 department.toString().toUtf8());
}

EmployeeDigest EmployeeDigest::read(Connection& connection) {
    sqlite3* db = connection.handle();
    sqlite3_stmt* stmt = nullptr;
    // The error is captured before the statement is finalized, and finalizing here releases the
    // statement on every path that throws.
    const auto failure = [&] {
        const DbError error(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
        sqlite3_finalize(stmt);
        return error;
    };
    if (sqlite3_prepare_v2(db, "select EmpCode, EmpName, CompCode, DartNo from EmpNo", -1, &stmt,
                           nullptr) != SQLITE_OK)
        throw failure();
    RowHasher hasher;
    EmployeeDigest digest;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        digest.add(hasher.of(columnText(stmt, 0), columnText(stmt, 1), columnText(stmt, 2),
                             columnText(stmt, 3)));
    // Any step result other than SQLITE_DONE, such as SQLITE_BUSY, is reported as a failure rather
    // than treated as the end of the table.
    if (rc != SQLITE_DONE)
        throw failure();
    sqlite3_finalize(stmt);
    return digest;
}

void EmployeeDigest::add(const EmployeeDigest& other) {
    rows_ += other.rows_;
    quint64 carry = 0;
    for (size_t i = 0; i < sum_.size(); ++i) {
        const quint64 part = sum_[i] + other.sum_[i];
        // The first test catches overflow of the two words and the second catches overflow when
        // the carry is added. Both cannot happen at once, so the carry is 0 or 1. The carry out of
        // the last word is dropped, which makes the sum wrap at 2^1024.
        const quint64 next = (part < sum_[i]) + (part + carry < part);
        sum_[i] = part + carry;
        carry = next;
    }
}

void EmployeeDigest::remove(const EmployeeDigest& other) {
    rows_ -= other.rows_;
    quint64 borrow = 0;
    for (size_t i = 0; i < sum_.size(); ++i) {
        const quint64 part = sum_[i] - other.sum_[i];
        // The same borrow chain as in add, run backwards. A remove from a smaller sum wraps, and
        // the row count can then go negative.
        const quint64 next = (sum_[i] < other.sum_[i]) + (part < borrow);
        sum_[i] = part - borrow;
        borrow = next;
    }
}

QString EmployeeDigest::text() const {
    // 16 words of 8 bytes make 128 bytes, written as 256 lowercase hex digits, which is the form
    // fromText accepts.
    QByteArray bytes(int(sum_.size() * 8), Qt::Uninitialized);
    for (size_t i = 0; i < sum_.size(); ++i)
        qToLittleEndian(sum_[i], bytes.data() + i * 8);
    return QString::number(rows_) + QLatin1Char(':') + QString::fromLatin1(bytes.toHex());
}

std::optional<EmployeeDigest> EmployeeDigest::fromText(const QString& text) {
    // The count may be negative, as a remove can leave it, and is limited to 18 digits so it fits
    // in a qint64. Only lowercase hex is accepted, as toHex writes it.
    static const QRegularExpression form(QStringLiteral("^(-?\\d{1,18}):([0-9a-f]{256})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(match.captured(2).toLatin1());
    Sum sum;
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = qFromLittleEndian<quint64>(bytes.constData() + i * 8);
    return EmployeeDigest(match.captured(1).toLongLong(), sum);
}

} // namespace tombolix
