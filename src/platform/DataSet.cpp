// The static-cursor data set: opening, moving, reading its rows and locate.
#include "platform/Database.h"

#include "platform/RowIndex.h"
#include "platform/SqliteStatement.h"

#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace tombolix {

using sqlite::Statement;

// ---- DataSet ---------------------------------------------------------------

DataSet::DataSet(Connection& connection, const QString& sql) : connection_(connection), sql_(sql) {}

// Tells observers before the members go, so they can drop their pointer to this data set.
DataSet::~DataSet() {
    notify([](DataSetObserver& o) { o.dataSetDestroyed(); });
}

// A second registration of the same observer is ignored, so each notice reaches it once.
void DataSet::addObserver(DataSetObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void DataSet::removeObserver(DataSetObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Closing makes the next open() run the new query; rows of the old one are not kept.
void DataSet::setSql(const QString& sql) {
    close();
    sql_ = sql;
}

// Static: runs the query to the end once and copies every row into the snapshot. Later changes to
// the tables are not seen until the set is opened again.
DataSet::Snapshot DataSet::read(Connection& connection, const QString& sql) {
    Statement stmt(connection, sql);
    // A kept statement is prepared again for a changed schema only by its
    // first step, so the columns are read after it.
    bool more = stmt.step();
    const int count = sqlite3_column_count(stmt.get());
    Snapshot snapshot;
    // The table is kept only when every column comes from one and the same table. In "SELECT a.x,
    // b.y", or with a computed column such as count(*) that has no table, it stays empty, and so
    // it does for zero columns.
    bool oneTable = count > 0;
    QString table;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt.get(), i));
        snapshot.columns << name;
        const QString lower = name.toLower();
        auto& byName = snapshot.columnByName;
        // For columns "Name" and "NAME", "name" and "Name" map to 0. For column 1, "name" already
        // maps to 0, so "NAME" is not added, and looking it up falls through to the case-blind 0.
        if (!byName.contains(lower))
            byName.insert(lower, i);
        // The name as spelled, too, so the usual lookup needs no lowering; only
        // where it leads to the same column the case-blind lookup does.
        if (byName.value(lower) == i && !byName.contains(name))
            byName.insert(name, i);
        const char* t = sqlite3_column_table_name(stmt.get(), i);
        const QString tableName = t ? QString::fromUtf8(t) : QString();
        const char* origin = sqlite3_column_origin_name(stmt.get(), i);
        const char* declared = sqlite3_column_decltype(stmt.get(), i);
        snapshot.origins.push_back({tableName, origin ? QString::fromUtf8(origin) : QString(),
                                    declared ? QString::fromUtf8(declared) : QString()});
        if (tableName.isEmpty() || (!table.isEmpty() && tableName != table))
            oneTable = false;
        table = tableName;
    }
    snapshot.table = oneTable ? table : QString();
    snapshot.rows = RowStore(count);
    for (; more; more = stmt.step())
        snapshot.rows.appendFrom(stmt.get());
    return snapshot;
}

// Builds, inside the snapshot, the case-sensitive index under the same id that indexFor(fields,
// false) uses. openFrom then keeps it and the first locate finds it ready. An unknown field
// throws.
void DataSet::prepareLocate(Snapshot& snapshot, const QString& fields) {
    std::vector<int> columns;
    for (const QString& f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = f.trimmed();
        const auto exact = snapshot.columnByName.constFind(name);
        const int i = exact != snapshot.columnByName.constEnd()
                          ? *exact
                          : snapshot.columnByName.value(name.toLower(), -1);
        if (i < 0)
            throw DbError(QStringLiteral("Field '%1' not found").arg(name));
        columns.push_back(i);
    }
    snapshot.indexes[indexId(fields, false)] =
        std::make_unique<RowIndex>(snapshot.rows, std::move(columns), false);
}

void DataSet::open() {
    if (isOpen())
        return;
    openFrom(read(connection_, sql_));
}

// When the set is already open, the snapshot is discarded. Observers hear aboutToReset before any
// member changes and reset after. Each moved-in index is then repointed at rows_, since its rows
// now live there.
void DataSet::openFrom(Snapshot snapshot) {
    if (isOpen())
        return;
    notify([](DataSetObserver& o) { o.dataSetAboutToReset(); });
    columns_ = std::move(snapshot.columns);
    origins_ = std::move(snapshot.origins);
    schemaText_.clear();
    columnByName_ = std::move(snapshot.columnByName);
    table_ = std::move(snapshot.table);
    rows_ = std::move(snapshot.rows);
    pos_ = 0;
    state_ = State::Browse;
    resetIndexes();
    indexes_ = std::move(snapshot.indexes);
    for (auto& [id, index] : indexes_)
        index->follow(rows_);
    notify([](DataSetObserver& o) { o.dataSetReset(); });
    notify([](DataSetObserver& o) { o.currentChanged(); });
}

// Columns, origins and lookup fields stay; only the rows, the edit buffer and the indexes go.
void DataSet::close() {
    if (!isOpen())
        return;
    notify([](DataSetObserver& o) { o.dataSetAboutToReset(); });
    state_ = State::Inactive;
    rows_ = RowStore();
    buffer_.clear();
    pos_ = 0;
    resetIndexes();
    notify([](DataSetObserver& o) { o.dataSetReset(); });
}

void DataSet::resetIndexes() {
    indexes_.clear();
}

bool DataSet::isEmpty() const {
    return recordCount() == 0;
}

// Also serves as the open-check that first, moveTo, eof and the locate methods call, throwing on a
// closed set.
int DataSet::recordCount() const {
    if (!isOpen())
        throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    return rows_.rowCount();
}

void DataSet::first() {
    recordCount();
    finishPendingChange();
    pos_ = 0;
    notify([](DataSetObserver& o) { o.currentChanged(); });
}

void DataSet::next() {
    finishPendingChange();
    if (!eof()) {
        ++pos_;
        notify([](DataSetObserver& o) { o.currentChanged(); });
    }
}

int DataSet::viewCount() const {
    if (!isOpen())
        return 0;
    // A row being inserted counts as one more row at insertAt_, though it is not in rows_ yet.
    return rows_.rowCount() + (state_ == State::Insert ? 1 : 0);
}

int DataSet::viewPosition() const {
    return state_ == State::Insert ? insertAt_ : pos_;
}

// Maps a view row to a stored row. With insertAt_ 2, view row 2 is the buffer and view row 3 reads
// stored row 2. In Edit, the current row shows the buffer instead of what is stored.
QVariant DataSet::viewCell(int row, int column) const {
    if (row < 0 || row >= viewCount())
        throw DbError(QStringLiteral("Row %1 not found").arg(row));
    if (column < 0 || column >= columns_.size())
        throw DbError(QStringLiteral("Field %1 not found").arg(column));
    if (state_ == State::Insert) {
        if (row == insertAt_)
            return buffer_[size_t(column)];
        if (row > insertAt_)
            --row;
    } else if (state_ == State::Edit && row == pos_) {
        return buffer_[size_t(column)];
    }
    return rows_.value(row, column);
}

QVariant DataSet::viewValue(int row, int field) const {
    return viewCell(row, field);
}

// Reads stored rows only, not the edit buffer, and only from a column the store reports as holding
// nothing but integers.
qint64 DataSet::storedInteger(int row, int field) const {
    if (row < 0 || row >= rows_.rowCount() || field < 0 || field >= columns_.size() ||
        !rows_.holdsOnlyIntegers(field))
        throw DbError(QStringLiteral("Field %1 of row %2 holds no integer").arg(field).arg(row));
    return rows_.integer(row, field);
}

// Lookup names match case-blind and take precedence over a column of the same name. The key is
// read from the same view row.
QVariant DataSet::viewValue(int row, const QString& name) const {
    const auto lookup = lookups_.constFind(name.toLower());
    if (lookup != lookups_.constEnd())
        return lookupValue(*lookup, viewCell(row, requireColumn(lookup->keyField)));
    return viewCell(row, requireColumn(name));
}

// Example: insertAt_ 2, nothing typed, target 4. The new row is dropped, so the row shown at 4 is
// now stored row 3. dropsNewRow is worked out before finishPendingChange clears the Insert state.
// The clamp lets pos_ equal rowCount, the eof position.
void DataSet::moveTo(int row) {
    recordCount();
    if (row == viewPosition())
        return;
    // An untouched new row is dropped, which moves the rows behind it up.
    const bool dropsNewRow = state_ == State::Insert && !hasChanges() && row > insertAt_;
    finishPendingChange();
    if (dropsNewRow)
        --row;
    pos_ = std::clamp(row, 0, rows_.rowCount());
    notify([](DataSetObserver& o) { o.currentChanged(); });
}

// One flag per column; any set flag means the row was touched.
bool DataSet::hasChanges() const {
    return std::find(changed_.begin(), changed_.end(), true) != changed_.end();
}

const DataSet::Lookup* DataSet::lookupField(const QString& name) const {
    const auto it = lookups_.constFind(name.toLower());
    return it == lookups_.constEnd() ? nullptr : &*it;
}

// Moving away from a row being edited or inserted posts what was changed in
// it (and drops an untouched one), so the row read back lands where it was.
void DataSet::finishPendingChange() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    if (hasChanges())
        post();
    else
        cancel();
}

// pos_ equal to the count is past the last row, so an empty set is at eof at position 0. A closed
// set throws.
bool DataSet::eof() const {
    return pos_ >= recordCount();
}

// Lookup fields follow the columns, under their lowercased names and in the map's order.
QStringList DataSet::fieldNames() const {
    QStringList names = columns_;
    for (auto it = lookups_.cbegin(); it != lookups_.cend(); ++it)
        names << it.key();
    return names;
}

bool DataSet::hasField(const QString& name) const {
    return columnIndex(name) >= 0 || lookups_.contains(name.toLower());
}

// Exact spelling first, then the lowercased name; -1 when neither matches.
int DataSet::columnIndex(const QString& name) const {
    const auto exact = columnByName_.constFind(name);
    return exact != columnByName_.constEnd() ? *exact : columnByName_.value(name.toLower(), -1);
}

int DataSet::requireColumn(const QString& name) const {
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

void DataSet::requireRow() const {
    if (eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has "
                                     "been deleted."));
}

// While editing or inserting, the buffer answers even at the eof position, where a row appended at
// the end sits.
QVariant DataSet::currentCell(int column) const {
    if (column < 0 || column >= columns_.size())
        throw DbError(QStringLiteral("Field %1 not found").arg(column));
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_[size_t(column)];
    requireRow();
    return rows_.value(pos_, column);
}

QVariant DataSet::value(const QString& name) const {
    const auto lookup = lookups_.constFind(name.toLower());
    if (lookup != lookups_.constEnd())
        return lookupValue(*lookup, value(lookup->keyField));
    return currentCell(requireColumn(name));
}

// A missing or closed source, or a key with no match, gives a null value rather than an error. The
// search uses the source's case-sensitive index on sourceKey, built on first use, and reads its
// stored rows.
QVariant DataSet::lookupValue(const Lookup& lookup, const QVariant& key) const {
    if (!lookup.source || !lookup.source->isOpen())
        return QVariant();
    const int hit = lookup.source->indexFor(lookup.sourceKey, false).find({key});
    if (hit < 0)
        return QVariant();
    return lookup.source->rows_.value(hit, lookup.source->requireColumn(lookup.resultField));
}

QVariant DataSet::value(int index) const {
    return currentCell(index);
}

QString DataSet::asString(const QString& name) const {
    return value(name).toString();
}

int DataSet::asInteger(const QString& name) const {
    return value(name).toInt();
}

// Any nonzero integer is true. toLongLong keeps a large value from being cut down to int first.
bool DataSet::asBoolean(const QString& name) const {
    return value(name).toLongLong() != 0;
}

// The first column of the first row, as in "SELECT COUNT(*) ...". An empty result or no columns
// gives 0.
int DataSet::scalarInteger() const {
    if (recordCount() == 0)
        return 0;
    return rows_.columnCount() == 0 ? 0 : rows_.value(0, 0).toInt();
}

// "Number;Name" with ci gives "number;name|i". Field lists that differ only in case share one
// index; a different spacing or order makes another.
QString DataSet::indexId(const QString& fields, bool ci) {
    return fields.toLower() + (ci ? QStringLiteral("|i") : QStringLiteral("|c"));
}

// Although const, builds the index on first use and caches it. It lives until close, reopen, or an
// update that drops it.
const RowIndex& DataSet::indexFor(const QString& fields, bool ci) const {
    const QString id = indexId(fields, ci);
    auto it = indexes_.find(id);
    if (it != indexes_.end())
        return *it->second;
    std::vector<int> columns;
    for (const QString& f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        columns.push_back(requireColumn(f.trimmed()));
    auto index = std::make_unique<RowIndex>(rows_, std::move(columns), ci);
    return *indexes_.emplace(id, std::move(index)).first->second;
}

// An index that cannot take the appended row in place is dropped, to be rebuilt on next use.
void DataSet::updateIndexesAfterAppend(int row) {
    for (auto it = indexes_.begin(); it != indexes_.end();) {
        if (it->second->rowAppended(row))
            ++it;
        else
            it = indexes_.erase(it);
    }
}

// As above for an edited row, given its values before the edit.
void DataSet::updateIndexesAfterEdit(const Row& before, int row) {
    for (auto it = indexes_.begin(); it != indexes_.end();) {
        if (it->second->rowEdited(before, row))
            ++it;
        else
            it = indexes_.erase(it);
    }
}

// Builds the index ahead, so the first find or locate does not pay for it.
void DataSet::prepareLocate(const QString& fields, int options) const {
    recordCount();
    indexFor(fields, options & CaseInsensitive);
}

// The matching row, or -1; the position does not move.
int DataSet::find(const QString& fields, const QVariantList& values, int options) const {
    recordCount();
    return indexFor(fields, options & CaseInsensitive).find(values);
}

std::vector<int> DataSet::firstRowsOf(const QString& fields) const {
    recordCount();
    return indexFor(fields, false).firstRows();
}

// A pending edit is posted or dropped before the search, so the index sees the rows as they will
// be. When nothing matches, the position stays but that edit is already finished. Observers are
// told only when the position really changes.
bool DataSet::locate(const QString& fields, const QVariantList& values, int options) {
    recordCount();
    finishPendingChange();
    const bool ci = options & CaseInsensitive;
    const int hit = indexFor(fields, ci).find(values);
    if (hit < 0)
        return false;
    if (pos_ != hit) {
        pos_ = hit;
        notify([](DataSetObserver& o) { o.currentChanged(); });
    }
    return true;
}

// Stored under the lowercased name; adding the same name again replaces the earlier definition.
void DataSet::addLookupField(const QString& name, const QString& keyField, DataSet* source,
                             const QString& sourceKey, const QString& resultField) {
    lookups_.insert(name.toLower(), Lookup{keyField, source, sourceKey, resultField});
}

} // namespace tombolix
