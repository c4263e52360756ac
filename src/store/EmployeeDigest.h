#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace tombolix {

class Connection;

// The employee list (table EmpNo) in a form the journal can keep at every
// change: the number of rows and the sum, modulo 2^1024, of a 1024-bit hash
// of each row. A sum does not depend on the order of the rows, and a row
// added or taken away changes it by that row's hash alone, so a change of
// one row costs one hash, not a pass over a million.
//
// The sum is that wide because a narrow one can be forged: with a sum of
// 256 bits, some 30,000 rows altered so that they look the same on the
// screen (trailing spaces) can be chosen, in minutes, to make any change of
// the list sum to the digest recorded. At 1024 bits that search costs some
// 2^69 hashes even with a million rows altered.
//
// A row's hash is two BLAKE2b-512 of the lane (0, 1) and the row's values,
// each with its length in 4 bytes (little-endian) before it, read as one
// little-endian number. The values are what the draw reads of the row:
// number, name, company and department (EmpCode, EmpName, CompCode, DartNo),
// as stored; no value counts as an empty text. The row's RecNo is left out:
// it only orders the rows, and the same people stored in another order are
// the same pool.
class EmployeeDigest {
public:
    // The digest of no rows.
    EmployeeDigest() = default;

    // Of one row, its values in UTF-8.
    static EmployeeDigest ofRow(QByteArrayView number, QByteArrayView name, QByteArrayView company,
                                QByteArrayView department);
    // Of one row, its values as a data set holds them.
    static EmployeeDigest ofValues(const QVariant& number, const QVariant& name,
                                   const QVariant& company, const QVariant& department);
    // Of EmpNo as the connection reads it now (in the transaction it is in).
    // Raises DbError when the table cannot be read.
    static EmployeeDigest read(Connection& connection);

    void add(const EmployeeDigest& other);
    void remove(const EmployeeDigest& other);

    qint64 rows() const { return rows_; }
    // "<rows>:<the sum's 128 bytes, lowest first, in hex>", as the journal
    // keeps it.
    QString text() const;
    // Null for a text that is not one.
    static std::optional<EmployeeDigest> fromText(const QString& text);

    bool operator==(const EmployeeDigest& other) const {
        return rows_ == other.rows_ && sum_ == other.sum_;
    }
    bool operator!=(const EmployeeDigest& other) const { return !(*this == other); }

private:
    // The sum's 64-bit words, the lowest first.
    using Sum = std::array<quint64, 16>;
    EmployeeDigest(qint64 rows, const Sum& sum) : rows_(rows), sum_(sum) {}

    // Hashes rows one after another, with its hash object and buffer used
    // again from row to row.
    class RowHasher;

    qint64 rows_ = 0;
    Sum sum_{};
};

} // namespace tombolix
