#pragma once

#include "platform/RowStore.h"

#include <QVariantList>
#include <vector>

namespace tombolix {

// The first row of each key over some fields of a row store, for locate.
// Fields are compared as texts, lower-cased when asked. A single field of
// integers in ascending order, such as RecNo, is searched in place and costs
// no memory; any other key is kept as a sorted array of 64-bit hashes of the
// rows' keys, twelve bytes a row, the keys themselves compared wherever two
// hashes are equal, so rows that only share a hash never count as alike.
class RowIndex {
public:
    RowIndex(const RowStore& rows, std::vector<int> columns, bool ignoreCase);

    // The rows it was built over have moved, whole, into `rows`.
    void follow(const RowStore& rows) { rows_ = &rows; }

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
    // A row's key and the hash of it, split so that an entry needs no padding.
    struct Entry {
        quint32 high;
        quint32 low;
        int row;
    };

    QByteArray keyOf(const RowStore::Row& row) const;
    QByteArray keyOf(int row) const;
    bool ascendingIntegers() const;
    int findInteger(const QVariant& value) const;
    void build();
    Entry entryOf(int row, const QByteArray& key) const;
    // The first row holding the key, or -1.
    int findKey(const QByteArray& key) const;
    void appendRowKey(QByteArray& key, int row) const;
    bool sameKey(int row, const QByteArray& key) const;

    const RowStore* rows_;
    std::vector<int> columns_;
    bool ignoreCase_;
    bool sorted_ = false;
    std::vector<Entry> entries_;  // by hash, then row
    std::vector<Entry> appended_; // rows added since, in order
    int count_ = 0;               // keys no earlier row holds
    mutable QByteArray scratch_;
};

} // namespace tombolix
