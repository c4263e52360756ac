#include "widgets/DataGrid.h"

#include "layout/ColumnWidths.h"
#include "platform/ErrorGuard.h"
#include "widgets/Colors.h"
#include "widgets/GridDelegate.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tombolix {

namespace {
const QColor kBlue(0, 0, 255);
constexpr int kIndicatorWidth = 22;
// The widest a column grows to show its texts in ordinary type: one very
// long text must not push the others out of sight.
constexpr int kWidestColumn = 400;
constexpr int kMeasuredRows = 200;
} // namespace

// The table itself; the grid decides what its keys, double clicks and
// resizing do.
class GridView : public QTableView {
public:
    explicit GridView(DataGrid* grid) : QTableView(grid), grid_(grid) {}
    // The grid is going away: what the view does while it is taken down
    // reaches it no more.
    void detach() { grid_ = nullptr; }
    // The width the column's texts want, from the rows the header measures.
    int textWidth(int column) const { return sizeHintForColumn(column); }

    // Closes a cell editor that is open, storing its text in the row first
    // when `keep`.
    void closeOpenEditor(bool keep) {
        if (state() != EditingState)
            return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            if (keep)
                commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    // Storing a cell may show a box (a value refused and corrected). The box
    // takes the focus from the editor, whose delegate then stores and closes
    // it again: the editor would be deleted inside the box's event loop,
    // under the commit still running and the close that follows it. So
    // while a commit runs, the editor stays, and the close that every
    // commit is followed by takes it down once the box has gone.
    void commitData(QWidget* editor) override {
        if (committing_)
            return; // this editor's text is being stored already
        committing_ = true;
        const auto done = qScopeGuard([this] { committing_ = false; });
        QTableView::commitData(editor);
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        if (!committing_)
            QTableView::closeEditor(editor, hint);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Enter ends a cell's edit here and now, and goes no further: it must
        // not reach the dialog's default button.
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() == EditingState) {
            closeOpenEditor(true);
            event->accept();
            return;
        }
        if (!grid_ || !grid_->handleKey(event))
            QTableView::keyPressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTableView::mouseDoubleClickEvent(event);
        if (grid_)
            Q_EMIT grid_->doubleClicked();
    }
    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        if (grid_) {
            grid_->fitColumns();
            grid_->placeFooter();
        }
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        if (grid_)
            grid_->placeFooter();
    }
    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        if (dx != 0 && grid_)
            grid_->placeFooter();
    }

private:
    DataGrid* grid_;
    bool committing_ = false;
};

// Every change of the current row, by mouse, key or code, passes here: the
// data set moves first, which stores the row being left; when that row is
// refused the current row stays, and so does its highlight.
class RowGuard : public QItemSelectionModel {
public:
    RowGuard(QAbstractItemModel* model, DataGrid* grid, QObject* parent)
        : QItemSelectionModel(model, parent), grid_(grid) {}
    void detach() { grid_ = nullptr; }

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        holding_ = false;
        if (!grid_ || grid_->syncing_ || grid_->model_->changing() || !index.isValid() ||
            index.row() == currentIndex().row()) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        const int row = grid_->leaveRowFor(index.row());
        if (row < 0) {
            holding_ = true;
            return;
        }
        QItemSelectionModel::setCurrentIndex(model()->index(row, index.column()), command);
    }

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override {
        if (holding_ && !selection.contains(currentIndex()))
            return;
        QItemSelectionModel::select(selection, command);
    }

private:
    DataGrid* grid_;
    bool holding_ = false;
};

DataGrid::DataGrid(const QString& name, QWidget* parent)
    : QWidget(parent), view_(new GridView(this)), model_(new DataSetModel(this)),
      footerBar_(new QFrame(this)), footer_(new QLabel(footerBar_)) {
    setAccessibleName(name);
    setFocusProxy(view_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footerBar_);

    view_->setAccessibleName(name);
    view_->horizontalHeader()->setAccessibleName(name + QStringLiteral("列标题"));
    view_->verticalHeader()->setAccessibleName(name + QStringLiteral("行指示"));
    view_->setModel(model_);
    guard_ = new RowGuard(model_, this, view_);
    view_->setSelectionModel(guard_);
    view_->setItemDelegate(new GridDelegate(view_));
    view_->setWordWrap(false);
    view_->horizontalHeader()->setHighlightSections(false);
    // The rows a column's width is measured from: enough to see the long
    // texts of a list, few enough for a grid of a million rows to open at once.
    view_->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    view_->verticalHeader()->setHighlightSections(false);
    view_->verticalHeader()->setFont(font());
    view_->verticalHeader()->setFixedWidth(kIndicatorWidth);
    view_->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    footerBar_->setFrameShape(QFrame::StyledPanel);
    footerBar_->setFixedHeight(fontMetrics().height() + 8);
    footerBar_->setAccessibleName(name + QStringLiteral("合计"));
    footer_->setAccessibleName(QStringLiteral("行数"));
    footerBar_->hide();

    connect(model_, &DataSetModel::currentRowChanged, this, &DataGrid::followDataSet);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, &DataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::updateFooter);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::fitContents);
    QHeaderView* header = view_->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::columnResized);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::placeFooter);
    setOptions(GridOptions{});
}

DataGrid::~DataGrid() {
    view_->detach();
    guard_->detach();
    disconnect(model_, nullptr, this, nullptr);
    disconnect(view_->horizontalHeader(), nullptr, this, nullptr);
}

QTableView* DataGrid::view() const {
    return view_;
}

DataSet* DataGrid::dataSet() const {
    return model_->dataSet();
}

void DataGrid::setDataSet(DataSet* dataSet) {
    model_->setDataSet(dataSet);
    if (dataSet && dataSet->isOpen())
        followDataSet(dataSet->viewPosition());
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    columns_ = columns;
    shares_.clear();
    model_->setColumns(columns);
    QHeaderView* header = view_->horizontalHeader();
    fitting_ = true;
    for (int c = 0; c < columns.size(); ++c) {
        header->resizeSection(c, columns[c].width);
        shares_ << columns[c].width;
    }
    fitting_ = false;
    fitContents();
    updateFooter();
}

void DataGrid::setOptions(const GridOptions& options) {
    options_ = options;
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(options.rowSelect ? QAbstractItemView::SelectRows
                                                  : QAbstractItemView::SelectItems);
    view_->setShowGrid(options.gridLines);
    view_->setEditTriggers(options.readOnly ? QAbstractItemView::NoEditTriggers
                                            : QAbstractItemView::DoubleClicked |
                                                  QAbstractItemView::EditKeyPressed |
                                                  QAbstractItemView::AnyKeyPressed);
    model_->setReadOnly(options.readOnly);

    QHeaderView* header = view_->horizontalHeader();
    QHeaderView* rows = view_->verticalHeader();
    header->setSectionsMovable(options.movableColumns);
    header->setSectionResizeMode(QHeaderView::Interactive);
    rows->setVisible(options.rowIndicator);

    QPalette palette = QWidget::palette();
    QFont font = QWidget::font();
    if (options.largeType) {
        font = QFont(QStringLiteral("微软雅黑"));
        font.setPixelSize(27);
        font.setBold(true);
        for (QPalette::ColorRole role :
             {QPalette::Base, QPalette::Window, QPalette::Button, QPalette::AlternateBase})
            palette.setColor(role, kSkyBlue);
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(role, kBlue);
    }
    view_->setFont(font);
    header->setFont(font);
    view_->setPalette(palette);
    header->setPalette(palette);
    const auto policy = options.largeType ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    view_->setHorizontalScrollBarPolicy(policy);
    view_->setVerticalScrollBarPolicy(policy);

    // One height for every row keeps a view of any number of rows cheap.
    const int height = options.rowHeight > 0 ? options.rowHeight : QFontMetrics(font).height() + 8;
    rows->setMinimumSectionSize(std::min(height, rows->minimumSectionSize()));
    rows->setDefaultSectionSize(height);
    rows->setSectionResizeMode(options.movableColumns ? QHeaderView::Interactive
                                                      : QHeaderView::Fixed);

    footerBar_->setVisible(!options.footerField.isEmpty());
    fitContents();
    updateFooter();
}

bool DataGrid::hasGridFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == view_ || view_->isAncestorOf(focus));
}

void DataGrid::addContextAction(QAction* action) {
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    view_->addAction(action);
}

int DataGrid::leaveRowFor(int row) {
    DataSet* ds = dataSet();
    if (!ds || !ds->isOpen())
        return row;
    view_->closeOpenEditor(true);
    moving_ = true;
    const bool moved = runGuarded([&] { ds->moveTo(row); });
    moving_ = false;
    return moved ? ds->viewPosition() : -1;
}

void DataGrid::followDataSet(int row) {
    if (moving_)
        return;
    QModelIndex target;
    if (row >= 0 && row < model_->rowCount()) {
        const QModelIndex current = view_->currentIndex();
        target = model_->index(row, current.isValid() ? current.column() : firstShownColumn());
    }
    if (target == view_->currentIndex())
        return;
    // Code moved the data set off the row a cell editor was open on: what
    // it holds belongs to a row no longer current, and must not pull the
    // data set back there.
    view_->closeOpenEditor(false);
    syncing_ = true;
    view_->selectionModel()->setCurrentIndex(
        target, target.isValid() ? QItemSelectionModel::ClearAndSelect |
                                       (options_.rowSelect ? QItemSelectionModel::Rows
                                                           : QItemSelectionModel::NoUpdate)
                                 : QItemSelectionModel::Clear);
    syncing_ = false;
    if (target.isValid())
        view_->scrollTo(target);
}

bool DataGrid::postPending() {
    view_->closeOpenEditor(true);
    DataSet* ds = dataSet();
    if (!ds || (ds->state() != DataSet::State::Edit && ds->state() != DataSet::State::Insert))
        return true;
    return runGuarded([&] {
        if (ds->hasChanges())
            ds->post();
        else
            ds->cancel();
    });
}

void DataGrid::cancelPending() {
    view_->closeOpenEditor(false);
    if (DataSet* ds = dataSet())
        ds->cancel();
}

void DataGrid::appendRow() {
    runGuarded([&] {
        view_->closeOpenEditor(true);
        if (DataSet* ds = dataSet())
            ds->append();
    });
}

void DataGrid::insertRow() {
    runGuarded([&] {
        view_->closeOpenEditor(true);
        if (DataSet* ds = dataSet())
            ds->insert();
    });
}

void DataGrid::deleteRow() {
    runGuarded([&] {
        view_->closeOpenEditor(true);
        DataSet* ds = dataSet();
        if (ds && ds->isOpen() && ds->viewCount() > 0)
            ds->remove();
    });
}

bool DataGrid::handleKey(QKeyEvent* event) {
    DataSet* ds = dataSet();
    if (!ds || !ds->isOpen())
        return false;
    const bool pending =
        ds->state() == DataSet::State::Edit || ds->state() == DataSet::State::Insert;
    const int key = event->key();
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape) {
        if (!pending) {
            event->ignore(); // the dialog's cancel
            return true;
        }
        cancelPending();
        return true;
    }
    if (options_.readOnly)
        return false;
    if (key == Qt::Key_Down && mods == Qt::NoModifier && options_.canAppend &&
        ds->viewPosition() >= ds->viewCount() - 1) {
        // A new row nothing was typed into stays the only one.
        if (!(ds->state() == DataSet::State::Insert && !ds->hasChanges()))
            appendRow();
        return true;
    }
    if (key == Qt::Key_Insert && mods == Qt::NoModifier && options_.canInsert) {
        insertRow();
        return true;
    }
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier && options_.canDelete) {
        deleteRow();
        return true;
    }
    return false;
}

int DataGrid::firstShownColumn() const {
    const QList<int> shown = shownColumns();
    return shown.isEmpty() ? 0 : shown.front();
}

QList<int> DataGrid::shownColumns() const {
    QList<int> out;
    const QHeaderView* header = view_->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

QString DataGrid::caption(int column) const {
    return column >= 0 && column < columns_.size() ? columns_[column].caption : QString();
}

QString DataGrid::shownText(int row, int column) const {
    return model_->shownText(row, column);
}

int DataGrid::rowCount() const {
    return model_->rowCount();
}

// A column the operator sized keeps that share when the grid is next fitted.
void DataGrid::columnResized(int column, int newSize) {
    if (!fitting_ && column >= 0 && column < shares_.size())
        shares_[column] = newSize;
    placeFooter();
}

// What each column's caption and texts want, from the rows in sight and the
// next ones (kMeasuredRows in all).
void DataGrid::fitContents() {
    QHeaderView* header = view_->horizontalHeader();
    wants_.clear();
    for (int c = 0; c < columns_.size(); ++c)
        wants_ << std::max(view_->textWidth(c), header->sectionSizeHint(c));
    if (options_.largeType) {
        fitColumns();
        return;
    }
    // Ordinary type: a column grows to its texts, never narrower than it was.
    fitting_ = true;
    for (int c = 0; c < columns_.size(); ++c) {
        const int widest = std::max(kWidestColumn, columns_[c].width);
        if (wants_[c] > header->sectionSize(c))
            header->resizeSection(c, std::min(wants_[c], widest));
    }
    fitting_ = false;
    placeFooter();
}

// Large type fills the width: each column keeps its share of it, and what
// its texts want where the width allows.
void DataGrid::fitColumns() {
    if (!options_.largeType || fitting_)
        return;
    QHeaderView* header = view_->horizontalHeader();
    const QList<int> shown = shownColumns();
    const int available = view_->viewport()->width();
    QList<qint64> shares;
    QList<int> wants;
    qint64 total = 0;
    for (int c : shown) {
        shares << (c < shares_.size() ? shares_[c] : 0);
        wants << (c < wants_.size() ? wants_[c] : 0);
        total += shares.constLast();
    }
    if (shown.isEmpty() || total <= 0 || available <= 0)
        return;
    const QList<int> sizes = layout::spreadWidths(shares, wants, available);
    fitting_ = true;
    for (int i = 0; i < shown.size(); ++i)
        header->resizeSection(shown[i], std::max(sizes[i], 1));
    fitting_ = false;
    placeFooter();
}

int DataGrid::footerColumn() const {
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].field.compare(options_.footerField, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString DataGrid::footerText() const {
    return footer_->text();
}

void DataGrid::updateFooter() {
    const int column = footerColumn();
    footer_->setText(options_.footerField.isEmpty() ? QString()
                                                    : QString::number(model_->rowCount()));
    if (column >= 0)
        footer_->setAlignment(columns_[column].alignment);
    placeFooter();
}

// The count stands under its column, wherever the operator moved, sized or
// scrolled it.
void DataGrid::placeFooter() {
    const int column = footerColumn();
    const QHeaderView* header = view_->horizontalHeader();
    if (column < 0 || header->isSectionHidden(column)) {
        footer_->hide();
        return;
    }
    const int x = view_->x() + view_->viewport()->x() + header->sectionViewportPosition(column);
    footer_->setGeometry(x + 2, 0, std::max(header->sectionSize(column) - 4, 0),
                         footerBar_->height());
    footer_->show();
}

} // namespace tombolix
