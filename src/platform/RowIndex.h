#pragma once

#include "platform/RowStore.h"

#include <QVariantList>
#include <vector>

namespace tombolix {

// The first row of each key over some fields of a row store, for locate.
// Fields are compared as texts, lower-cased when asked. A single field of
// integers in ascending order, such as RecNo, is searched in place and costs
// no memory; any other key is hashed into a table of row numbers.
class RowIndex {
public:
    RowIndex(const RowStore& rows, std::vector<int> columns, bool ignoreCase);

    // The first row whose fields equal the values, or -1.
    int find(const QVariantList& values) const;
    // The rows, in order, whose key no earlier row holds.
    std::vector<int> firstRows() const;
    // Takes in a row just added behind all others; false when the index no
    // longer holds and must be built again.
    bool rowAppended(int row);
    // Takes in an edit of a row that held `before`; false when the index no
    // longer holds and must be built again.
    bool rowEdited(const RowStore::Row& before, int row) const;

private:
    QByteArray keyOf(const RowStore::Row& row) const;
    QByteArray keyOf(int row) const;
    bool ascendingIntegers() const;
    int findInteger(const QVariant& value) const;
    void build();
    // The row the table holds for the key, or -1.
    int findKey(const QByteArray& key) const;
    void appendRowKey(QByteArray& key, int row) const;
    // Puts the row into the table unless its key is there already.
    void add(int row, const QByteArray& key);

    const RowStore& rows_;
    std::vector<int> columns_;
    bool ignoreCase_;
    bool sorted_ = false;
    // Open addressing: a row number per slot (-1 empty) beside bits of its
    // key's hash, so a probe reads one place.
    struct Slot {
        int row;
        quint32 tag;
    };
    std::vector<Slot> slots_;
    int count_ = 0;
    mutable QByteArray scratch_;
};

} // namespace tombolix
