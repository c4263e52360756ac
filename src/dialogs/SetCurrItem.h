#pragma once

#include "platform/Database.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;

namespace tombolix {

class DataGrid;

// Chooses the current prize item among those with winners still to draw: the
// highlighted row when Enter is pressed or the grid double-clicked. Writes
// nothing; the caller reads the choice. Below the grid, how many people may
// still win the highlighted item.
class TSetCurrItemFrm : public QDialog, private DataSetObserver {
    Q_OBJECT
public:
    explicit TSetCurrItemFrm(Connection& connection, QWidget* parent = nullptr);
    ~TSetCurrItemFrm() override;

    // The items with places left, in drawing order; the caller opens it.
    DataSet ADOQuery2;
    DataGrid* dxDBGrid1;
    QAction* ActCose;

    // RecNo of the highlighted row; 0 when the list is empty.
    int chosenItem() const;
    // How many may still win an item (the draw's own count); the line below
    // the grid follows the highlighted row from now on.
    void setMayWinCount(std::function<int(int itemRecNo)> count);
    QLabel* mayWinLine;

protected:
    // The dialog sees keys before its grid: Enter chooses.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FormKeyPress(QKeyEvent* event);
    void currentChanged() override;

    std::function<int(int)> mayWinCount_;
};

} // namespace tombolix
