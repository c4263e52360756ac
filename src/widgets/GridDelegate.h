#pragma once

#include <QStyledItemDelegate>

namespace tombolix {

// The in-place editors of a data grid: a text held to its field's size, a
// whole number, and a drop-down over another data set for a lookup column,
// which shows one of its fields and stores its key. Yes/no fields are check
// boxes and need no editor.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

} // namespace tombolix
