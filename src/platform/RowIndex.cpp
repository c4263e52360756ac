/*
 * build() picks one of two ways to find a key. A single key column of integers that never fall
 * from row to row is searched in place by findInteger(), with a few interpolated guesses and then
 * halving. Any other key is the fields' texts, each ended by kFieldEnd, hashed to 64 bits into
 * entries_ sorted by hash and then row, with count_ holding the number of distinct keys. Rows
 * added later go to appended_ and are scanned in turn until rowAppended() returns false. Equal
 * hashes stay in row order and appended rows lie behind all others, so findKey() always gives the
 * earliest row.
 */
#include "platform/RowIndex.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace tombolix {

namespace {

// Ends every field of a key, so fields "ab","c" and "a","bc" give different keys.
constexpr char kFieldEnd = '\x1f';

// Rows added one by one are searched in turn; past this many the index is
// built again.
constexpr size_t kMaxAppended = 4096;

// Where size_t has 64 bits, one qHash already fills the hash; otherwise two hashes with different
// seeds are joined as high and low halves.
quint64 hashOf(const QByteArray& key) {
    const QByteArrayView view(key);
    if constexpr (sizeof(size_t) >= 8)
        return quint64(qHash(view));
    else
        return (quint64(qHash(view, 1)) << 32) | quint64(qHash(view, 2));
}

} // namespace

RowIndex::RowIndex(const RowStore& rows, std::vector<int> columns, bool ignoreCase)
    : rows_(&rows), columns_(std::move(columns)), ignoreCase_(ignoreCase) {
    build();
}

// Equal neighbours are allowed, since findInteger() and firstRows() both take the first row of a
// run.
bool RowIndex::ascendingIntegers() const {
    if (columns_.size() != 1 || !rows_->holdsOnlyIntegers(columns_[0]))
        return false;
    for (int r = 1; r < rows_->rowCount(); ++r)
        if (rows_->integer(r, columns_[0]) < rows_->integer(r - 1, columns_[0]))
            return false;
    return true;
}

void RowIndex::build() {
    sorted_ = ascendingIntegers();
    entries_.clear();
    appended_.clear();
    count_ = 0;
    if (sorted_)
        return;
    entries_.reserve(size_t(rows_->rowCount()));
    QByteArray key;
    key.reserve(64);
    for (int r = 0; r < rows_->rowCount(); ++r) {
        key.resize(0);
        appendRowKey(key, r);
        entries_.push_back(entryOf(r, key));
    }
    // Ordering by row within equal hashes puts the first row of each key ahead of later ones,
    // which the forward scan in findKey() relies on.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.high != b.high ? a.high < b.high : a.low != b.low ? a.low < b.low : a.row < b.row;
    });
    // Keys are counted where hashes meet, which is rare.
    for (size_t i = 0; i < entries_.size();) {
        // [i, end) is a run of equal hashes. A run of one is a new key; in a longer run each entry
        // is compared with the earlier ones, so if rows 3 and 9 share a hash and a key, only row 3
        // counts.
        size_t end = i + 1;
        while (end < entries_.size() && entries_[end].high == entries_[i].high &&
               entries_[end].low == entries_[i].low)
            ++end;
        for (size_t k = i; k < end; ++k) {
            bool first = true;
            if (end - i > 1) {
                key.resize(0);
                appendRowKey(key, entries_[k].row);
                for (size_t j = i; j < k && first; ++j)
                    first = !sameKey(entries_[j].row, key);
            }
            count_ += first ? 1 : 0;
        }
        i = end;
    }
}

// Splitting the hash keeps Entry at twelve bytes; findKey() passes row -1, as its probe needs only
// the hash.
RowIndex::Entry RowIndex::entryOf(int row, const QByteArray& key) const {
    const quint64 hash = hashOf(key);
    return Entry{quint32(hash >> 32), quint32(hash), row};
}

// Builds the row's key in scratch_, a buffer reused across calls, which is why it is mutable.
bool RowIndex::sameKey(int row, const QByteArray& key) const {
    scratch_.resize(0);
    appendRowKey(scratch_, row);
    return scratch_ == key;
}

void RowIndex::appendRowKey(QByteArray& key, int row) const {
    for (int c : columns_) {
        rows_->appendKey(key, row, c, ignoreCase_);
        key += kFieldEnd;
    }
}

QByteArray RowIndex::keyOf(int row) const {
    QByteArray key;
    appendRowKey(key, row);
    return key;
}

// Builds the key of a row held apart from the store, such as one before an edit. A row shorter
// than the key columns gives an empty field for each missing one.
QByteArray RowIndex::keyOf(const RowStore::Row& row) const {
    QByteArray key;
    for (int c : columns_) {
        RowStore::appendValueKey(key, size_t(c) < row.size() ? row[size_t(c)] : QVariant(),
                                 ignoreCase_);
        key += kFieldEnd;
    }
    return key;
}

// Turns the value into a 64-bit integer, or gives -1 when it cannot equal any stored integer.
int RowIndex::findInteger(const QVariant& value) const {
    qint64 wanted;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        wanted = value.toLongLong();
        break;
    case QMetaType::ULongLong:
        // A value above the largest qint64 cannot be held in the column, so it matches nothing.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return -1;
        wanted = value.toLongLong();
        break;
    default: {
        // Compared as texts: "042" or " 42" is not 42.
        const QString text = value.toString();
        bool ok = false;
        wanted = text.toLongLong(&ok);
        // The round trip also refuses "+42", which toLongLong() accepts but QString::number()
        // never writes.
        if (!ok || QString::number(wanted) != text)
            return -1;
    }
    }
    const int column = columns_[0];
    // The first row not below the wanted value lies in [low, high]. Keys
    // spread about evenly, as RecNo is, are found by a few guesses from the
    // ends; halving a million rows touches twenty distant places.
    int low = 0;
    int high = rows_->rowCount();
    // With rows 0 to 999 holding 1 to 1000 and 500 wanted, share = 499/999 ≈ 0.4995 and at =
    // int(0.4995 × 999) = 499, clamped into [1, 999]. Each guess narrows [low, high] before the
    // halving below.
    for (int guess = 0; guess < 3 && high - low > 16; ++guess) {
        const qint64 first = rows_->integer(low, column);
        const qint64 last = rows_->integer(high - 1, column);
        // Every row in the range is at least wanted, so the answer can only be low itself; high
        // closes on it.
        if (wanted <= first) {
            high = low;
            break;
        }
        // Every row in the range is below wanted, so low moves to high, the place just past the
        // range.
        if (wanted > last) {
            low = high;
            break;
        }
        // Ends past 2^53 may read as one double: no share to guess by.
        const double spread = double(last) - double(first);
        if (spread <= 0)
            break;
        const double share = (double(wanted) - double(first)) / spread;
        const int at = std::clamp(low + int(share * double(high - 1 - low)), low + 1, high - 1);
        if (rows_->integer(at, column) < wanted)
            low = at + 1;
        else
            high = at;
    }
    // Plain halving: low ends on the first row not below wanted.
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (rows_->integer(mid, column) < wanted)
            low = mid + 1;
        else
            high = mid;
    }
    // Only an exact value is a hit. low equals rowCount when every row is smaller.
    return low < rows_->rowCount() && rows_->integer(low, column) == wanted ? low : -1;
}

int RowIndex::find(const QVariantList& values) const {
    // A count of values other than the number of key columns never matches.
    if (size_t(values.size()) != columns_.size())
        return -1;
    if (sorted_)
        return findInteger(values[0]);
    QByteArray key;
    // The values' key takes the same form, each field's text ended by kFieldEnd, as a stored row's
    // key.
    for (const QVariant& v : values) {
        RowStore::appendValueKey(key, v, ignoreCase_);
        key += kFieldEnd;
    }
    return findKey(key);
}

std::vector<int> RowIndex::firstRows() const {
    std::vector<int> first;
    const int rows = rows_->rowCount();
    if (sorted_) {
        // A sorted column begins a new key wherever its value differs from the row before.
        for (int r = 0; r < rows; ++r)
            if (r == 0 || rows_->integer(r, columns_[0]) != rows_->integer(r - 1, columns_[0]))
                first.push_back(r);
        return first;
    }
    // Mostly no two rows are alike, which the count tells at once.
    if (count_ == rows) {
        first.resize(size_t(rows));
        std::iota(first.begin(), first.end(), 0);
        return first;
    }
    first.reserve(size_t(count_));
    QByteArray key;
    for (int r = 0; r < rows; ++r) {
        key.resize(0);
        appendRowKey(key, r);
        // A row is the first of its key exactly when findKey(), which returns the earliest row,
        // gives back that row.
        if (findKey(key) == r)
            first.push_back(r);
    }
    return first;
}

int RowIndex::findKey(const QByteArray& key) const {
    const Entry wanted = entryOf(-1, key);
    const auto sameHash = [&](const Entry& e) {
        return e.high == wanted.high && e.low == wanted.low;
    };
    // The comparison looks at hashes only, so lower_bound() lands on the first entry of the wanted
    // hash. Within a run rows rise, so the first entry whose key matches is the earliest one.
    // Appended rows lie behind all sorted rows, so they are scanned only afterwards.
    auto it = std::lower_bound(entries_.cbegin(), entries_.cend(), wanted,
                               [](const Entry& a, const Entry& b) {
                                   return a.high != b.high ? a.high < b.high : a.low < b.low;
                               });
    for (; it != entries_.cend() && sameHash(*it); ++it)
        if (sameKey(it->row, key))
            return it->row;
    for (const Entry& e : appended_)
        if (sameHash(e) && sameKey(e.row, key))
            return e.row;
    return -1;
}

bool RowIndex::rowAppended(int row) {
    // The in-place search still holds while the column has only integers and the new last value is
    // not below the one before it.
    if (sorted_)
        return rows_->holdsOnlyIntegers(columns_[0]) &&
               (row == 0 ||
                rows_->integer(row - 1, columns_[0]) <= rows_->integer(row, columns_[0]));
    if (appended_.size() >= kMaxAppended)
        return false;
    QByteArray key;
    appendRowKey(key, row);
    // The lookup must come before the push, or the row would find its own key and never count as
    // new.
    count_ += findKey(key) < 0 ? 1 : 0;
    appended_.push_back(entryOf(row, key));
    return true;
}

bool RowIndex::rowEdited(const RowStore::Row& before, int row) const {
    // The same text may come back as another kind of value (a text or a real
    // in a field without declared type), which the in-place search cannot
    // read.
    return keyOf(before) == keyOf(row) && (!sorted_ || rows_->holdsOnlyIntegers(columns_[0]));
}

} // namespace tombolix
