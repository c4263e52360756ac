#pragma once

#include "platform/Database.h"
#include "sheets/SheetTable.h"

#include <QDialog>

class QAction;
class QLabel;

namespace tombolix {

class DataGrid;

// The winners list: every Winner record with its prize item's name and prize,
// read-only. The operator removes a winner (with the recount of the item) and
// exports the list as it shows to a worksheet file.
class TListsFrm : public QDialog {
    Q_OBJECT
public:
    // Opens the list on the draw screen's connection, centred over `owner`.
    TListsFrm(Connection& connection, QWidget* owner);
    ~TListsFrm() override;

    void ActCloseExecute();
    void ActExportExecute();
    void ActReportExecute();
    void ActDelExecute();

    // The grid's visible columns in their shown order, with the cells' shown
    // texts and the grid's look.
    SheetTable shownSheet() const;

    DataSet AwardList;
    DataGrid* dxDBGrid1;
    QAction* ActClose;
    QAction* ActExport;
    QAction* ActReport;
    QAction* ActDel;
    // The journal's fingerprint now, to be noted (and written to the
    // fingerprints file beside the event).
    QLabel* lblFingerprint;

private:
    void FormCreate();
    void showFingerprint();
    QAction* addCommand(const QString& caption, const QKeySequence& key,
                        void (TListsFrm::*handler)());
};

} // namespace tombolix
