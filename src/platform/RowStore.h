#pragma once

#include <QByteArray>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace tombolix {

// The rows of a data set, held by column: a column of integers as integers,
// a column of texts as UTF-8 in blocks, anything else cell by cell. A
// million employees take some tens of megabytes this way, where a variant
// per cell took hundreds. A cell of another kind than its column's turns the
// column into one of variants; cells without a value fit every column.
class RowStore {
public:
    using Row = std::vector<QVariant>;

    explicit RowStore(int columns = 0);

    int rowCount() const { return rows_; }
    int columnCount() const { return int(columns_.size()); }

    // Appends the statement's current row; it has columnCount() columns.
    void appendFrom(sqlite3_stmt* stmt);
    void insert(int at, const Row& row);
    void replace(int row, const Row& values);
    void remove(int row);

    QVariant value(int row, int column) const;
    Row row(int row) const;

    // Every cell of the column is an integer.
    bool holdsOnlyIntegers(int column) const;
    // The cell of such a column.
    qint64 integer(int row, int column) const;

    // Appends the cell's text as locate compares it (UTF-8, lower-cased when
    // asked; nothing for no value), the same as valueKey of value(row, column).
    void appendKey(QByteArray& key, int row, int column, bool lowerCase) const;
    static void appendValueKey(QByteArray& key, const QVariant& value, bool lowerCase);

private:
    // Where a text cell is in its column's bytes: its length in groups of
    // seven bits, then its bytes. kNoValue marks a cell without value.
    using Span = quint32;
    static constexpr quint32 kNoValue = 0xffffffffu;

    // A column's texts in blocks of 1 MiB that never move: the column grows
    // without copying what it holds or keeping room for as much again, so
    // a million rows cost their bytes and no more, also while loading.
    class TextBytes {
    public:
        // Stores the text; raises DbError past 4 GiB in all.
        Span append(const char* data, size_t size);
        // The bytes of the text stored at `start`, and how many.
        std::pair<const char*, quint32> text(Span start) const;

    private:
        static constexpr int kShift = 20;
        static constexpr quint64 kBlock = quint64(1) << kShift;
        std::vector<std::unique_ptr<char[]>> owned_;
        std::vector<char*> blocks_; // block i holds the bytes from i << kShift
        quint64 end_ = 0;
    };

    struct Column {
        enum class Kind : std::uint8_t { Integer, Text, Variant };
        Kind kind = Kind::Integer;
        std::vector<qint64> integers;
        std::vector<bool> missing; // an integer cell without value
        int missingCount = 0;
        std::vector<Span> spans;
        TextBytes bytes;
        std::vector<QVariant> variants;
    };

    void insertCell(Column& column, int at, const QVariant& value);
    void setCell(Column& column, int row, const QVariant& value);
    // Makes the column able to hold the value.
    void fit(Column& column, const QVariant& value) const;
    Span storeText(Column& column, const char* data, size_t size) const;
    Span textSpan(Column& column, const QVariant& value) const;
    void becomeText(Column& column) const;
    QVariant cell(const Column& column, int row) const;

    std::vector<Column> columns_;
    int rows_ = 0;
};

} // namespace tombolix
