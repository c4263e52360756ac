#pragma once

#include "platform/Database.h"

#include <QAbstractTableModel>
#include <QList>
#include <vector>

namespace tombolix {

// A column of a data grid: the field it shows (a stored or a lookup field of
// the data set), its header, its width in pixels, how its cells and header
// align, and whether the operator edits it in place.
struct GridColumn {
    QString field;
    QString caption;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool readOnly = false;
};

// The rows of a data set as a table, read in place: nothing is copied, so a
// data set of any size opens at once. It follows every change of the data
// set, whoever makes it, one row at a time; an edit goes through the data set
// (edit, set field) and stays there until the row is posted.
class DataSetModel : public QAbstractTableModel, private DataSetObserver {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return dataSet_; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    // No cell is edited in place.
    void setReadOnly(bool readOnly);

    // The kind of the column's field; a lookup column counts as Other.
    DataSet::FieldKind kind(int column) const;
    DataSet::FieldInfo fieldInfo(int column) const;
    // The lookup behind a column, null for a stored field.
    const DataSet::Lookup* lookup(int column) const;

    // Sets a cell of the current row (moving there first); raises what the
    // data set raises. A lookup column sets its key field.
    void setCell(const QModelIndex& index, const QVariant& value);
    // True while the data set is changing its rows: what a view does then to
    // follow must not move the data set.
    bool changing() const { return changing_; }
    // The text a cell shows.
    QString shownText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Through the general error handler: a refused value shows its message
    // and returns false.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // The data set's current row moved (or began or ended an edit).
    void currentRowChanged(int row);

private:
    struct Bound {
        int field = -1;
        const DataSet::Lookup* lookup = nullptr;
        DataSet::FieldInfo info;
    };

    void bindColumns();
    QVariant cellValue(int row, int column) const;
    void updateIndicator();

    void dataSetAboutToReset() override;
    void dataSetReset() override;
    void rowAboutToBeInserted(int row) override;
    void rowInserted(int row) override;
    void rowAboutToBeRemoved(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;
    void currentChanged() override;
    void dataSetDestroyed() override;

    DataSet* dataSet_ = nullptr;
    QList<GridColumn> columns_;
    std::vector<Bound> bound_;
    bool readOnly_ = false;
    bool changing_ = false;
    int indicatorRow_ = -1; // the row whose indicator is drawn
};

} // namespace tombolix
