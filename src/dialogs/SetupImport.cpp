// The employee import as the settings dialog drives it: the file chooser,
// the progress, stopping, and closing once it has ended.
#include "dialogs/Setup.h"

#include "platform/Choosers.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tombolix {

namespace {
// Every kind the import reads first, so any employee file shows without
// changing the filter; then the workbook and text kinds as the operator has
// always had them, and the newer workbook and comma-separated files.
const QString kImportFilter =
    QStringLiteral("表格和文本文件|*.xls;*.xlsx;*.csv;*.txt|"
                   "Execl文件|*.xls|TXT文件|*.txt|Excel 2007文件|*.xlsx|CSV文件|*.csv");
} // namespace

void TSetupFrm::ActImportExecute() {
    // One import at a time: a second one would run inside the first one's
    // event turns on the same rows and flags.
    if (importing_)
        return;
    // The employee row being typed is stored first: the import ends by
    // reading the list anew, which would drop it. A refused row has shown
    // its error and stays as typed; the import waits until it is put right.
    if (!dxDBGrid1->postPending())
        return;
    const auto chosen = Choosers::openFile(
        {QStringLiteral("导入员工列表"), kImportFilter, QStringLiteral("xls"), QString()});
    if (!chosen)
        return;
    importing_ = true;
    ActImport->setEnabled(false);
    struct Ended {
        TSetupFrm& dialog;
        ~Ended() {
            dialog.importing_ = false;
            dialog.ActImport->setEnabled(true);
        }
    };
    {
        Ended ended{*this};
        import_.run(chosen->path);
    }
    if (closeAfterImport_)
        done(closeResult_);
}

void TSetupFrm::setProgressText(const QString& text) {
    Label1->setText(text);
    Label1->setAccessibleName(text);
}

void TSetupFrm::setProgressValue(int value) {
    ProgressBar1->setValue(value);
}

void TSetupFrm::setShareText(const QString& text) {
    ShareLabel->setText(text);
    ShareLabel->setAccessibleName(text);
}

void TSetupFrm::setOkEnabled(bool enabled) {
    BitBtn1->setEnabled(enabled);
}

void TSetupFrm::reloadEmployees(int rowsAdded) {
    if (!dxDBGrid1->postPending())
        return;
    DataSet& employees = setup_.ADOQuery1;
    setup_.reopenEmployees(events_, (employees.isOpen() ? employees.recordCount() : 0) + rowsAdded);
}

} // namespace tombolix
