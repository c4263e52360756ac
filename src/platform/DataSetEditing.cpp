// Editing through a data set over one table: each posted row or delete is
// written to the table at once and read back into the rows; and what the
// table's schema says of a field, for the editors of a grid.
#include "platform/Database.h"

#include "platform/SqliteStatement.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace tombolix {

using sqlite::Statement;

namespace {

// Brackets the name and doubles each ']' inside it, so it stays one identifier in the SQL text:
// "a]b" becomes "[a]]b]".
QString quotedName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

// Copies a row's cells into the list form the write hook takes.
QVariantList listOf(const RowStore::Row& row) {
    return QVariantList(row.begin(), row.end());
}

} // namespace

// An unknown name gives the default (Other, size 0). Otherwise the kind comes from the declared
// type: one containing "int", such as "bigint", is Integer; one containing "text" or "char", such
// as "varchar(20)", is Text. A column with no table or column of origin gets its kind alone. Each
// table's create statement is read once and cached; a table that has none is cached as empty and
// not asked again.
DataSet::FieldInfo DataSet::fieldInfo(const QString& name) const {
    const int i = columnIndex(name);
    if (i < 0 || size_t(i) >= origins_.size())
        return {};
    const Origin& origin = origins_[size_t(i)];
    FieldInfo info;
    const QString type = origin.declaredType.toLower();
    if (type.contains(QLatin1String("int")))
        info.kind = FieldKind::Integer;
    else if (type.contains(QLatin1String("text")) || type.contains(QLatin1String("char")))
        info.kind = FieldKind::Text;
    if (origin.table.isEmpty() || origin.column.isEmpty())
        return info;
    auto schema = schemaText_.constFind(origin.table);
    if (schema == schemaText_.constEnd()) {
        Statement stmt(connection_,
                       QStringLiteral("select sql from sqlite_master where type = 'table' and "
                                      "name = ?"));
        stmt.bind({origin.table});
        schema =
            schemaText_.insert(origin.table, stmt.step() ? stmt.column(0).toString() : QString());
    }
    // The schema holds sizes and yes/no fields as checks on the column.
    const QString column = QRegularExpression::escape(origin.column);
    // Matches a check such as "length([Name]) <= 40", with or without brackets and spaces, and
    // sizes the field at 40. The column name is escaped, so characters in it match literally.
    const QRegularExpression size(
        QStringLiteral("length\\s*\\(\\s*\\[?%1\\]?\\s*\\)\\s*<=\\s*(\\d+)").arg(column),
        QRegularExpression::CaseInsensitiveOption);
    // Matches "check ([Flag] in (0,1))". It is tested only for Integer fields, so only those
    // become Boolean.
    const QRegularExpression yesNo(
        QStringLiteral("check\\s*\\(\\s*\\[?%1\\]?\\s+in\\s*\\(\\s*0\\s*,\\s*1\\s*\\)\\s*\\)")
            .arg(column),
        QRegularExpression::CaseInsensitiveOption);
    const auto sized = size.match(*schema);
    if (sized.hasMatch())
        info.size = sized.captured(1).toInt();
    if (info.kind == FieldKind::Integer && yesNo.match(*schema).hasMatch())
        info.kind = FieldKind::Boolean;
    return info;
}

// Editing needs an open data set whose columns come from one table and include RecNo, because
// every update, delete and read-back finds its row by RecNo.
void DataSet::requireTable() const {
    if (!isOpen())
        throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (table_.isEmpty() || columnIndex(QStringLiteral("RecNo")) < 0)
        throw DbError(QStringLiteral("The data set cannot be changed: %1").arg(sql_));
}

// An edit or insert already under way is kept as it is. Otherwise the current row is copied into
// the buffer with no field marked, so post writes only the fields set after this.
void DataSet::edit() {
    requireTable();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    requireRow();
    buffer_ = rows_.row(pos_);
    changed_.assign(buffer_.size(), false);
    state_ = State::Edit;
    notify([](DataSetObserver& o) { o.currentChanged(); });
}

// A pending edit is posted first; if that post raises, no new row is started.
void DataSet::append() {
    requireTable();
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    startNewRow(rows_.rowCount());
    if (newRecordHook_)
        newRecordHook_(*this);
}

void DataSet::insert() {
    requireTable();
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    // The new row goes at the cursor, clamped to the end when the cursor is past the last row.
    startNewRow(std::min(pos_, rows_.rowCount()));
    if (newRecordHook_)
        newRecordHook_(*this);
}

void DataSet::startNewRow(int at) {
    buffer_.assign(size_t(columns_.size()), QVariant());
    changed_.assign(buffer_.size(), false);
    insertAt_ = at;
    // The state turns to Insert only between the two notifications: "about to" observers still see
    // the old rows, and rowInserted sees the new row counted at its place.
    notify([at](DataSetObserver& o) { o.rowAboutToBeInserted(at); });
    state_ = State::Insert;
    notify([at](DataSetObserver& o) { o.rowInserted(at); });
    notify([](DataSetObserver& o) { o.currentChanged(); });
}

// Lookup fields and RecNo are refused. From Browse this starts an edit, so it raises the way
// edit() does without a table or a row. The change is reported at viewPosition, so a row being
// inserted is named at its place in the view.
void DataSet::setField(const QString& name, const QVariant& v) {
    if (lookups_.contains(name.toLower()))
        throw DbError(QStringLiteral("Field '%1' cannot be modified").arg(name));
    if (state_ == State::Browse)
        edit();
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("Dataset not in edit or insert mode"));
    const int i = requireColumn(name);
    if (i == columnIndex(QStringLiteral("RecNo")))
        throw DbError(QStringLiteral("Field 'RecNo' cannot be modified"));
    buffer_[size_t(i)] = v;
    changed_[size_t(i)] = true;
    const int row = viewPosition();
    notify([row](DataSetObserver& o) { o.rowChanged(row); });
    if (fieldChangeHook_)
        fieldChangeHook_(*this, columns_[i]);
}

// Maps each column of the stored row onto this data set's columns by name. Table columns the data
// set lacks are dropped. When no row has that RecNo, every cell of the result stays null.
DataSet::Row DataSet::readBack(qint64 recNo) const {
    Statement stmt(connection_,
                   QStringLiteral("select * from %1 where RecNo = ?").arg(quotedName(table_)));
    stmt.bind({recNo});
    Row row(size_t(columns_.size()));
    if (!stmt.step())
        return row;
    const int count = sqlite3_column_count(stmt.get());
    for (int c = 0; c < count; ++c) {
        const int i = columnIndex(QString::fromUtf8(sqlite3_column_name(stmt.get(), c)));
        if (i >= 0)
            row[size_t(i)] = stmt.column(c);
    }
    return row;
}

// Only fields marked as set are written. A transaction is opened only when a write hook exists and
// something is written. If the hook raises, that transaction's destructor rolls the write back,
// and the stored rows and the state stay as they were.
void DataSet::post() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    QStringList names;
    QVariantList values;
    for (int i = 0; i < columns_.size(); ++i) {
        if (changed_[size_t(i)]) {
            names << quotedName(columns_[i]);
            values << buffer_[size_t(i)];
        }
    }
    const int recNoCol = columnIndex(QStringLiteral("RecNo"));
    std::optional<Transaction> written;
    if (writeHook_ && (state_ == State::Insert || !names.isEmpty()))
        written.emplace(connection_);
    if (state_ == State::Edit) {
        const qint64 recNo = buffer_[size_t(recNoCol)].toLongLong();
        if (!names.isEmpty()) {
            values << recNo;
            // The names are joined with " = ?, " and the template ends them with " = ?": [a],[b]
            // gives "set [a] = ?, [b] = ? where RecNo = ?". RecNo is bound last to match the final
            // placeholder.
            connection_.execute(QStringLiteral("update %1 set %2 = ? where RecNo = ?")
                                    .arg(quotedName(table_), names.join(QStringLiteral(" = ?, "))),
                                values);
        }
        // Read back first: when that fails the cursor keeps the row it had.
        const Row fresh = readBack(recNo);
        const Row before = rows_.row(pos_);
        if (written) {
            writeHook_(*this, columns_, listOf(before), listOf(fresh));
            written->commit();
        }
        rows_.replace(pos_, fresh);
        updateIndexesAfterEdit(before, pos_);
    } else {
        QString sql;
        // With no field set, the table's defaults fill the new row.
        if (names.isEmpty()) {
            sql = QStringLiteral("insert into %1 default values").arg(quotedName(table_));
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(quotedName(table_), names.join(QLatin1Char(',')),
                           marks.join(QLatin1Char(',')));
        }
        connection_.execute(sql, values);
        // Reading the row back shows the values the table filled in itself.
        const Row fresh = readBack(connection_.lastInsertId());
        if (written) {
            writeHook_(*this, columns_, {}, listOf(fresh));
            written->commit();
        }
        rows_.insert(insertAt_, fresh);
        pos_ = insertAt_;
        // A row put in between moves the rows behind it.
        if (pos_ == rows_.rowCount() - 1)
            updateIndexesAfterAppend(pos_);
        else
            resetIndexes();
    }
    // The state returns to Browse only after the write and the read-back succeeded. An earlier
    // raise leaves the buffer for another post or a cancel.
    state_ = State::Browse;
    buffer_.clear();
    const int row = pos_;
    notify([row](DataSetObserver& o) { o.rowChanged(row); });
    notify([](DataSetObserver& o) { o.currentChanged(); });
}

// Nothing is written. A new row leaves the view at insertAt_, with the state switched between the
// two notifications, as in startNewRow.
void DataSet::cancel() {
    if (state_ == State::Edit) {
        state_ = State::Browse;
        buffer_.clear();
        const int row = pos_;
        notify([row](DataSetObserver& o) { o.rowChanged(row); });
        notify([](DataSetObserver& o) { o.currentChanged(); });
    } else if (state_ == State::Insert) {
        const int row = insertAt_;
        notify([row](DataSetObserver& o) { o.rowAboutToBeRemoved(row); });
        state_ = State::Browse;
        buffer_.clear();
        notify([row](DataSetObserver& o) { o.rowRemoved(row); });
        notify([](DataSetObserver& o) { o.currentChanged(); });
    }
}

// A row being inserted is not in the table yet, so it is only dropped. A pending edit is
// cancelled, not posted.
void DataSet::remove() {
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    requireTable();
    cancel();
    requireRow();
    const qint64 recNo = rows_.value(pos_, columnIndex(QStringLiteral("RecNo"))).toLongLong();
    std::optional<Transaction> written;
    if (writeHook_)
        written.emplace(connection_);
    connection_.execute(QStringLiteral("delete from %1 where RecNo = ?").arg(quotedName(table_)),
                        {recNo});
    // If the hook raises, the delete is rolled back and the stored rows stay untouched.
    if (written) {
        writeHook_(*this, columns_, listOf(rows_.row(pos_)), {});
        written->commit();
    }
    const int row = pos_;
    notify([row](DataSetObserver& o) { o.rowAboutToBeRemoved(row); });
    rows_.remove(pos_);
    // The cursor keeps its index, which now names the following row. After removing the last row
    // it steps back: with 3 rows and the cursor at 2, it ends at 1. A single removed row leaves it
    // at 0.
    if (pos_ > 0 && pos_ >= rows_.rowCount())
        --pos_;
    // The indexes are rebuilt because row positions shifted.
    resetIndexes();
    notify([row](DataSetObserver& o) { o.rowRemoved(row); });
    notify([](DataSetObserver& o) { o.currentChanged(); });
}

} // namespace tombolix
