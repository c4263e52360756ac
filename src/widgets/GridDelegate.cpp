/*
 * Supplies in-place editors for cells of a DataSetModel grid: createEditor picks the editor from
 * the column's lookup and field kind, setEditorData loads the cell's edit value into it, and
 * setModelData writes back only a changed value. For any other model each method falls back to the
 * standard delegate.
 */
#include "widgets/GridDelegate.h"

#include "widgets/DataSetModel.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <limits>

namespace tombolix {

namespace {

const DataSetModel* gridModel(const QModelIndex& index) {
    return qobject_cast<const DataSetModel*>(index.model());
}

} // namespace

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const DataSetModel* model = gridModel(index);
    if (!model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The column index is used directly, so it must lie within the model's column list.
    const GridColumn& column = model->columns()[index.column()];
    if (const DataSet::Lookup* lookup = model->lookup(index.column())) {
        auto* box = new QComboBox(parent);
        box->setAccessibleName(column.caption);
        const DataSet* source = lookup->source;
        // Each item shows the result field and carries the source key as data; a missing or closed
        // source leaves the drop-down empty.
        if (source && source->isOpen()) {
            for (int row = 0; row < source->viewCount(); ++row)
                box->addItem(source->viewValue(row, lookup->resultField).toString(),
                             source->viewValue(row, lookup->sourceKey));
        }
        return box;
    }
    const DataSet::FieldInfo info = model->fieldInfo(index.column());
    // No editor: a yes/no cell changes through its check box.
    if (info.kind == DataSet::FieldKind::Boolean)
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setAccessibleName(column.caption);
    edit->setFrame(false);
    edit->setAlignment(column.alignment);
    // Whole numbers accept the full int range; other text is capped only for a positive field
    // size, so size 0 leaves it unbounded.
    if (info.kind == DataSet::FieldKind::Integer)
        edit->setValidator(new QIntValidator(std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max(), edit));
    else if (info.size > 0)
        edit->setMaxLength(info.size);
    return edit;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant value = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        int at = -1;
        // A null value leaves at at -1, so the drop-down starts with nothing selected; keys are
        // compared as strings.
        for (int i = 0; i < box->count() && at < 0 && !value.isNull(); ++i) {
            if (box->itemData(i).toString() == value.toString())
                at = i;
        }
        box->setCurrentIndex(at);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(value.toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// An editor left unchanged sets nothing, so merely looking into a cell never
// puts its row into an edit.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    const QVariant old = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // With nothing selected the cell keeps its value.
        if (box->currentIndex() < 0)
            return;
        const QVariant key = box->currentData();
        if (old.isNull() || key.toString() != old.toString())
            model->setData(index, key, Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        const QString text = edit->text();
        // For a null cell an empty text counts as unchanged; otherwise the texts are compared, so
        // "12" typed over a stored 12 sets nothing.
        if (old.isNull() ? !text.isEmpty() : text != old.toString())
            model->setData(index, text, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace tombolix
