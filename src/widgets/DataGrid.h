#pragma once

#include "widgets/DataSetModel.h"

#include <QList>
#include <QWidget>

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QTableView;

namespace tombolix {

class GridView;
class RowGuard;

// How a data grid looks and what the operator may do in it.
struct GridOptions {
    bool rowIndicator = false; // a narrow column marking the current row
    bool rowSelect = false;    // the whole current row is highlighted
    // The number of rows, shown under this column; empty for no footer.
    QString footerField;
    // "微软雅黑" bold 27 px, blue on sky blue, columns stretched to the
    // width, no scroll bars.
    bool largeType = false;
    int rowHeight = 0; // fixed row height in pixels; 0 fits the font
    bool gridLines = true;
    // The operator moves and sizes columns and sizes rows.
    bool movableColumns = false;
    bool readOnly = false; // no cell is edited in place
    // Down on the last row appends, Insert inserts at the current row,
    // Ctrl+Delete deletes the current row (without a question).
    bool canAppend = false;
    bool canInsert = false;
    bool canDelete = false;
};

// The one data grid of the dialogs: a table over the rows of a data set, read
// in place, edited in place. The grid's current row and the data set's are
// one: moving in the grid moves the data set, and a data set moved by code
// (locate, next, append) moves the grid. A row is stored when the operator
// leaves it or the dialog posts it (postPending); a row the engine refuses
// shows the error box with its text and stays in edit with what was typed.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    // `name` is the grid's accessible name (its caption in the dialog).
    explicit DataGrid(const QString& name, QWidget* parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<GridColumn>& columns);
    void setOptions(const GridOptions& options);
    const GridOptions& options() const { return options_; }
    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const;

    QTableView* view() const;
    DataSetModel* model() const { return model_; }

    // Stores the row being edited, an open cell editor's text included; an
    // untouched new row is dropped. False when the engine refused it (the
    // error box has shown its text; the row stays in edit).
    bool postPending();
    // Drops the changes of the row being edited (a new row goes).
    void cancelPending();
    // The operator's row commands, through the general error handler.
    void appendRow();
    void insertRow();
    void deleteRow();

    // Whether the keyboard focus is in the grid (on its rows or in a cell
    // editor).
    bool hasGridFocus() const;
    // An entry of the grid's context menu.
    void addContextAction(QAction* action);

    // What the grid shows, for exporting it: the visible columns in the order
    // the operator sees them, their captions and the cells' shown texts.
    QList<int> shownColumns() const;
    QString caption(int column) const;
    QString shownText(int row, int column) const;
    int rowCount() const;
    // The footer's text; empty without a footer.
    QString footerText() const;

Q_SIGNALS:
    // A double click anywhere on the rows' area, on a row or not.
    void doubleClicked();

private:
    friend class GridView;
    friend class RowGuard;

    bool handleKey(QKeyEvent* event);
    // Moves the data set to a row the operator chose; the row it went to, or
    // -1 when the row being left was refused.
    int leaveRowFor(int row);
    void followDataSet(int row);
    // Measures what the columns' texts want and fits the columns to it.
    void fitContents();
    void fitColumns();
    void columnResized(int column, int newSize);
    void placeFooter();
    void updateFooter();
    int firstShownColumn() const;
    int footerColumn() const;

    GridView* view_;
    RowGuard* guard_;
    DataSetModel* model_;
    QFrame* footerBar_;
    QLabel* footer_;
    QList<GridColumn> columns_;
    // Each column's share of the width in large type: its declared width,
    // then the width the operator gave it.
    QList<int> shares_;
    // The width each column's caption and texts want, as last measured.
    QList<int> wants_;
    GridOptions options_;
    bool syncing_ = false; // the view follows the data set
    bool moving_ = false;  // the data set follows the view
    bool fitting_ = false;
};

} // namespace tombolix
