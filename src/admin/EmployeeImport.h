#pragma once

#include "platform/Database.h"
#include "platform/Seams.h"
#include "sheets/SheetReader.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

namespace tombolix {

// What the settings dialog shows of an import: the progress text (Label1),
// the progress bar (ProgressBar1, 0 to 100), beside it the share of the file
// read ("已读 37%"), the OK button (BitBtn1) and the employee grid's data set
// (ADOQuery1), opened again to show new rows.
class ImportView {
public:
    virtual ~ImportView() = default;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void setShareText(const QString& text) = 0;
    virtual void setOkEnabled(bool enabled) = 0;
    // After an import that added `rowsAdded` rows.
    virtual void reloadEmployees(int rowsAdded) = 0;
};

// Milliseconds from a fixed start; the program's is a steady clock, a
// test's moves when the test says.
class ImportClock {
public:
    virtual ~ImportClock() = default;
    virtual qint64 milliseconds() = 0;
};

class SteadyImportClock : public ImportClock {
public:
    SteadyImportClock() { timer_.start(); }
    qint64 milliseconds() override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};

// The employee import of the settings dialog: each row of the first
// worksheet, from row 1 to the first whose column A reads empty, becomes one
// Employee (A company, B department, C name, D number), added to those
// already there. The completion message says so when rows with data follow
// that end, and when the sheet read is hidden behind a visible one. The dialog owns one object and
// calls run() from its import command and requestStop() from its Cancel button while running() is
// true.
//
// A file of any size is opened, read ahead and freed on workers, and its
// rows are stored by another through a connection of its own
// (ImportWriter), so the window's thread neither parses nor runs database
// work: it takes the rows read, shows them and hands them over at each
// event turn (every kEventIntervalMs). However the import ends, the rows
// before its end are stored and none after: a stop stores the row in hand,
// a refused row or damage keeps the rows before it (a last commit that
// fails leaves its batch out, and the message counts what was stored). The
// progress shown is what the operator would see with one update per row:
// it is set before each event turn and at the end; after a failure the
// progress text is cleared, as the row it named was not stored.
class EmployeeImport {
public:
    enum class Ending { Completed, Stopped, Failed, NotOpened };
    struct Result {
        Ending ending = Ending::Completed;
        int rowsStored = 0;
        int lastRow = 0;  // the row that ended the import
        int rowsLeft = 0; // rows with data from lastRow on, when column A ended it
    };

    // Milliseconds between event turns, well within the 30 ms the dialog
    // answers in: the machine's other work stretches a slice (on a busy
    // machine a thread whose wait has ended gets a core some milliseconds
    // later), not the workers' reading and storing.
    static constexpr qint64 kEventIntervalMs = 5;
    // Rows read and not yet stored at most: reading waits for the writer.
    static constexpr size_t kRowsAheadOfStoring = 65536;

    EmployeeImport(Connection& connection, EventPump& events, ImportView& view, ImportClock& clock);

    // The whole import of the chosen file: opens it (a failure is shown with
    // the file's message, nothing stored), reads and stores the rows, shows
    // the completion message or the reason it ended early, closes the file
    // and makes the dialog idle again.
    Result run(const QString& path);

    // The Cancel button during an import: asks whether to stop; on OK the
    // import stores the row in hand and then ends as completed.
    void requestStop();

    bool running() const { return running_; }
    bool stopRequested() const { return stopRequested_; }

private:
    // Opens the file and takes its name and hash for the journal; raises
    // what opening raises.
    std::unique_ptr<sheets::SheetReader> open(const QString& path);
    Result readRows(sheets::SheetReader& reader);
    // The rows holding data from `row` on, read with event turns, up to any
    // damage further on; 0 when the operator stops meanwhile.
    int rowsWithDataFrom(sheets::SheetReader& reader, int row);
    // Milliseconds left until the next event turn is due, at least 1.
    int waitBeforeTurn(qint64 lastTurn);
    void begin();
    void finish(int rowsStored);

    Connection& connection_;
    EventPump& events_;
    ImportView& view_;
    ImportClock& clock_;
    bool running_ = false;
    bool stopRequested_ = false;
    // The file being imported, as the journal records it.
    struct Source {
        QString fileName;
        QString sha256;
    } source_;
};

} // namespace tombolix
