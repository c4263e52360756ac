#pragma once

#include "platform/Database.h"

#include <QDialog>

class QAction;

namespace tombolix {

class DataGrid;

// Chooses the current prize item among those with winners still to draw: the
// highlighted row when Enter is pressed or the grid double-clicked. Writes
// nothing; the caller reads the choice.
class TSetCurrItemFrm : public QDialog {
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

protected:
    // The dialog sees keys before its grid: Enter chooses.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FormKeyPress(QKeyEvent* event);
};

} // namespace tombolix
