/*
 * Presents a DataSet's rows as a Qt table model. Each GridColumn is bound to a field or a lookup
 * of the open data set; cells are read through viewValue, and edits go back through setField after
 * the data set moves to the edited row. The model observes the data set. Its reset, insert and
 * remove notices are wrapped in Qt's begin/end calls, with changing_ set between them, and
 * currentChanged moves the row mark and emits currentRowChanged. Edit errors pass through
 * runGuarded, so setData returns false instead of throwing.
 */
#include "widgets/DataSetModel.h"

#include "platform/ErrorGuard.h"

namespace tombolix {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() {
    if (dataSet_)
        dataSet_->removeObserver(this);
}

void DataSetModel::setDataSet(DataSet* dataSet) {
    // The reset starts before dataSet_ changes because rowCount reads the data set, so views drop
    // the old rows before the count switches source.
    beginResetModel();
    if (dataSet_)
        dataSet_->removeObserver(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->addObserver(this);
    bindColumns();
    endResetModel();
    // Runs after the reset so the vertical header marks the new data set's current row.
    updateIndicator();
}

void DataSetModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    bindColumns();
    endResetModel();
}

void DataSetModel::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // With no rows or no columns, index(-1, …) would be invalid, so nothing is signalled.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Field positions are looked up once per opening, not once per cell.
void DataSetModel::bindColumns() {
    // Bindings are rebuilt on every new column list, data set, reset or destruction; a closed data
    // set leaves every column with a default Bound.
    bound_.assign(size_t(columns_.size()), Bound{});
    if (!dataSet_ || !dataSet_->isOpen())
        return;
    for (int c = 0; c < columns_.size(); ++c) {
        Bound& b = bound_[size_t(c)];
        // A lookup column gets no field index or info, so its kind comes from a default FieldInfo.
        b.lookup = dataSet_->lookupField(columns_[c].field);
        if (!b.lookup) {
            b.field = dataSet_->fieldIndex(columns_[c].field);
            b.info = dataSet_->fieldInfo(columns_[c].field);
        }
    }
}

DataSet::FieldKind DataSetModel::kind(int column) const {
    return fieldInfo(column).kind;
}

DataSet::FieldInfo DataSetModel::fieldInfo(int column) const {
    // A column out of range yields a default FieldInfo, not an error.
    return column >= 0 && size_t(column) < bound_.size() ? bound_[size_t(column)].info
                                                         : DataSet::FieldInfo{};
}

const DataSet::Lookup* DataSetModel::lookup(int column) const {
    return column >= 0 && size_t(column) < bound_.size() ? bound_[size_t(column)].lookup : nullptr;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no child rows.
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->viewCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::cellValue(int row, int column) const {
    // Assumes `column` is in range; data() and setCell check the index first.
    const Bound& b = bound_[size_t(column)];
    // A lookup column is read by field name and left to the data set to resolve.
    if (b.lookup)
        return dataSet_->viewValue(row, columns_[column].field);
    return b.field < 0 ? QVariant() : dataSet_->viewValue(row, b.field);
}

QString DataSetModel::shownText(int row, int column) const {
    return data(index(row, column), Qt::DisplayRole).toString();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || !dataSet_)
        return QVariant();
    const int column = index.column();
    // Boolean columns show no text and only a check state.
    const bool yesNo = kind(column) == DataSet::FieldKind::Boolean;
    switch (role) {
    case Qt::DisplayRole: {
        if (yesNo)
            return QVariant();
        const QVariant v = cellValue(index.row(), column);
        // A null value shows as an empty cell, not as the text of a null.
        return v.isNull() ? QVariant() : QVariant(v.toString());
    }
    case Qt::EditRole: {
        // The editor of a lookup column gets the key field's value, not the shown text.
        if (const DataSet::Lookup* l = lookup(column))
            return dataSet_->viewValue(index.row(), l->keyField);
        return cellValue(index.row(), column);
    }
    case Qt::CheckStateRole:
        if (!yesNo)
            return QVariant();
        // Any nonzero value is checked; for example, 2 shows as checked.
        return cellValue(index.row(), column).toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(columns_[column].alignment);
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return columns_[section].caption;
        if (role == Qt::TextAlignmentRole)
            return int(columns_[section].alignment);
        return QVariant();
    }
    // Only the row holding the indicator gets header text.
    if (role != Qt::DisplayRole || !dataSet_ || section != indicatorRow_)
        return QVariant();
    // The current row's mark: browsing, editing, or a new row.
    switch (dataSet_->state()) {
    case DataSet::State::Edit:
        return QStringLiteral("I");
    case DataSet::State::Insert:
        return QStringLiteral("*");
    default:
        return QStringLiteral("▶");
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const Bound& b = bound_[size_t(index.column())];
    // Not editable when the model is read-only, the column is read-only, or the column bound to
    // neither a field nor a lookup.
    if (readOnly_ || columns_[index.column()].readOnly || (b.field < 0 && !b.lookup))
        return f;
    return f | (b.info.kind == DataSet::FieldKind::Boolean ? Qt::ItemIsUserCheckable
                                                           : Qt::ItemIsEditable);
}

void DataSetModel::setCell(const QModelIndex& index, const QVariant& value) {
    if (!dataSet_ || !index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return;
    // setField writes to the data set's current row, so the data set is moved to the edited row
    // first.
    if (dataSet_->viewPosition() != index.row())
        dataSet_->moveTo(index.row());
    const GridColumn& column = columns_[index.column()];
    if (const DataSet::Lookup* l = lookup(index.column())) {
        dataSet_->setField(l->keyField, value);
        return;
    }
    QVariant v = value;
    switch (kind(index.column())) {
    case DataSet::FieldKind::Integer: {
        const QString text = value.toString().trimmed();
        bool ok = true;
        // Trimmed text: "" becomes null, " 12 " becomes 12, and "1x" throws an Error that
        // runGuarded in setData turns into a false return.
        v = text.isEmpty() ? QVariant() : QVariant(text.toLongLong(&ok));
        if (!ok)
            throw Error(QStringLiteral("'%1'不是有效的整数").arg(text));
        break;
    }
    case DataSet::FieldKind::Boolean:
        // Booleans are stored as 1 or 0.
        v = value.toBool() ? 1 : 0;
        break;
    case DataSet::FieldKind::Text:
        v = value.toString();
        break;
    case DataSet::FieldKind::Other:
        break;
    }
    dataSet_->setField(column.field, v);
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    // A check click becomes 1 or 0, which setCell's Boolean branch stores.
    if (role == Qt::CheckStateRole)
        return runGuarded(
            [&] { setCell(index, Qt::CheckState(value.toInt()) == Qt::Checked ? 1 : 0); });
    if (role != Qt::EditRole)
        return false;
    return runGuarded([&] { setCell(index, value); });
}

void DataSetModel::updateIndicator() {
    const int old = indicatorRow_;
    const int count = rowCount();
    // -1 means no mark: a missing or closed data set, or a position beyond the rows.
    indicatorRow_ = dataSet_ && dataSet_->isOpen() ? dataSet_->viewPosition() : -1;
    if (indicatorRow_ >= count)
        indicatorRow_ = -1;
    // The old row's mark is cleared only while that row still exists.
    if (old >= 0 && old < count && old != indicatorRow_)
        Q_EMIT headerDataChanged(Qt::Vertical, old, old);
    if (indicatorRow_ >= 0)
        Q_EMIT headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
}

void DataSetModel::dataSetAboutToReset() {
    // While changing_ is set, RowGuard lets current-index changes through without moving the data
    // set.
    changing_ = true;
    beginResetModel();
}

void DataSetModel::dataSetReset() {
    // The mark is dropped; the next currentChanged places it again.
    indicatorRow_ = -1;
    bindColumns();
    endResetModel();
    changing_ = false;
}

void DataSetModel::rowAboutToBeInserted(int row) {
    changing_ = true;
    beginInsertRows(QModelIndex(), row, row);
}

void DataSetModel::rowInserted(int row) {
    // An insert at or above the marked row shifts the mark: with the mark on 3, an insert at 2
    // moves it to 4.
    if (indicatorRow_ >= row)
        ++indicatorRow_;
    endInsertRows();
    changing_ = false;
}

void DataSetModel::rowAboutToBeRemoved(int row) {
    changing_ = true;
    beginRemoveRows(QModelIndex(), row, row);
}

void DataSetModel::rowRemoved(int row) {
    // With the mark on 5, removing row 2 moves it to 4; removing the marked row clears it.
    if (indicatorRow_ == row)
        indicatorRow_ = -1;
    else if (indicatorRow_ > row)
        --indicatorRow_;
    endRemoveRows();
    changing_ = false;
}

void DataSetModel::rowChanged(int row) {
    if (row < 0 || row >= rowCount() || columns_.isEmpty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

void DataSetModel::currentChanged() {
    updateIndicator();
    // DataGrid::followDataSet moves the view's current row to this position.
    Q_EMIT currentRowChanged(dataSet_->viewPosition());
}

void DataSetModel::dataSetDestroyed() {
    beginResetModel();
    // The data set is being destroyed, so it is not asked to remove this observer.
    dataSet_ = nullptr;
    bindColumns();
    endResetModel();
}

} // namespace tombolix
