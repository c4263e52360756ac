#include "admin/EmployeeImport.h"

#include "admin/ImportRows.h"
#include "admin/ImportWriter.h"
#include "platform/MessageBox.h"
#include "store/FailureText.h"
#include "store/Journal.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <optional>

namespace tombolix {

namespace {

const QString kCaption = QStringLiteral("系统提示");

QString progressText(int row, const QString& number, const QString& name) {
    return QStringLiteral("正在导入：第[") + QString::number(row) + QStringLiteral("]行，员工：[") +
           number + QStringLiteral("]") + QStringLiteral("姓名:[") + name + QStringLiteral("]");
}

// The share of the file read, in whole percents, never 100 before the end.
QString shareText(double share) {
    const int percent = share >= 1 ? 100 : std::min(99, int(share * 100));
    return QStringLiteral("已读 %1%").arg(std::max(0, percent));
}

// Why a row was not stored. A value too long for its field is told by the
// field's caption and limit; a file whose checks name only their table is
// asked which of the row's values is too long.
// `cells` holds the row's values when the database refused it.
QString rowFailure(const std::exception& e, const ImportRows::Row& cells, int row) {
    if (!isFieldFailure(e))
        return failureText(e);
    QString field = fieldFailure(e);
    if (field.isEmpty())
        field =
            overlongValue(QStringLiteral("EmpNo"), {{QStringLiteral("CompCode"), cells.company},
                                                    {QStringLiteral("DartNo"), cells.department},
                                                    {QStringLiteral("EmpName"), cells.name},
                                                    {QStringLiteral("EmpCode"), cells.number}});
    if (field.isEmpty())
        return failureText(e);
    return QStringLiteral("第 %1 行：%2\n%3")
        .arg(QString::number(row), field, static_cast<const Error&>(e).text());
}

} // namespace

EmployeeImport::EmployeeImport(Connection& connection, EventPump& events, ImportView& view,
                               ImportClock& clock)
    : connection_(connection), events_(events), view_(view), clock_(clock) {}

void EmployeeImport::begin() {
    view_.setOkEnabled(false);
    running_ = true;
    stopRequested_ = false;
}

void EmployeeImport::finish(int rowsStored) {
    try {
        view_.reloadEmployees(rowsStored);
    } catch (...) {
        view_.setOkEnabled(true);
        running_ = false;
        throw;
    }
    view_.setOkEnabled(true);
    running_ = false;
}

std::unique_ptr<sheets::SheetReader> EmployeeImport::open(const QString& path) {
    std::unique_ptr<sheets::SheetReader> reader;
    const auto opening = [&] {
        reader = sheets::openSheet(path);
        source_ = {QFileInfo(path).fileName(), journal::fileSha256(path)};
    };
    // Opening reads the whole file (its kind, its encoding, a workbook's
    // sheet unpacked once, the hash the journal keeps): it is done on a
    // worker while the window keeps turning. Nothing else touches the file
    // or the import meanwhile.
    workWhileTurning(events_, opening);
    return reader;
}

EmployeeImport::Result EmployeeImport::run(const QString& path) {
    begin();
    std::unique_ptr<sheets::SheetReader> reader;
    try {
        reader = open(path);
    } catch (const Error& e) {
        MessageBox::show(kCaption, failureText(e), MessageBox::Icon::Critical);
        finish(0);
        return {Ending::NotOpened, 0, 0};
    }
    Result result;
    try {
        result = readRows(*reader);
    } catch (...) {
        reader.reset();
        finish(0);
        throw;
    }
    // A large file's reader holds much: it is freed on a worker too.
    workWhileTurning(events_, [&] { reader.reset(); });
    finish(result.rowsStored);
    return result;
}

int EmployeeImport::waitBeforeTurn(qint64 lastTurn) {
    return int(std::max<qint64>(1, kEventIntervalMs - (clock_.milliseconds() - lastTurn)));
}

int EmployeeImport::rowsWithDataFrom(sheets::SheetReader& reader, int row) {
    int count = 0;
    qint64 lastTurn = clock_.milliseconds();
    // The import has ended well: damage further on only ends the count.
    try {
        for (int at = reader.nextRowWithData(row - 1); at > 0; at = reader.nextRowWithData(at)) {
            ++count;
            if (clock_.milliseconds() - lastTurn >= kEventIntervalMs) {
                events_.processEvents();
                lastTurn = clock_.milliseconds();
                if (stopRequested_)
                    return 0;
            }
        }
    } catch (const Error&) {
    }
    return count;
}

void EmployeeImport::requestStop() {
    if (MessageBox::show(kCaption, QStringLiteral("确定要取消本次操作吗?"),
                         MessageBox::Icon::Information,
                         MessageBox::Buttons::OkCancel) != MessageBox::Answer::Ok)
        return;
    stopRequested_ = true;
    running_ = false;
    view_.setOkEnabled(true);
}

EmployeeImport::Result EmployeeImport::readRows(sheets::SheetReader& reader) {
    // Company, department, name and number: nothing after column D is read.
    reader.readColumnsUpTo(4);
    ImportRows rows(reader);
    ImportWriter writer(connection_, {source_.fileName, source_.sha256});
    Result result;
    int row = 1;
    // Rows read since the last turn, handed to the writer at the next.
    std::vector<ImportRows::Row> read;
    // The progress of the latest row, shown at the next event turn.
    int shownRow = 0;
    const auto show = [&] {
        if (shownRow == 0)
            return;
        const ImportRows::Row& cells = read.back();
        view_.setProgressText(progressText(shownRow, cells.number, cells.name));
        view_.setProgressValue(shownRow % 100);
        view_.setShareText(shareText(rows.shareRead()));
        shownRow = 0;
    };
    qint64 lastTurn = clock_.milliseconds() - kEventIntervalMs;
    const auto turn = [&] {
        show();
        writer.hand(std::move(read));
        read.clear();
        events_.processEvents();
        lastTurn = clock_.milliseconds();
    };
    // Why reading failed, at row `row`.
    std::optional<QString> unread;
    try {
        ImportRows::Row cells;
        while (!writer.failed()) {
            // A row read ahead is waited for no longer than the next turn is due.
            ImportRows::Next next;
            while ((next = rows.next(cells, waitBeforeTurn(lastTurn))) == ImportRows::Next::NotYet)
                turn();
            if (next == ImportRows::Next::End || stopRequested_)
                break;
            // Reading never runs far ahead of storing.
            while (writer.backlog() >= kRowsAheadOfStoring && !writer.failed()) {
                writer.waitForStoring(waitBeforeTurn(lastTurn));
                turn();
            }
            if (clock_.milliseconds() - lastTurn >= kEventIntervalMs)
                turn();
            shownRow = row;
            read.push_back(std::move(cells));
            ++row;
        }
    } catch (const std::exception& e) {
        unread = rowFailure(e, {}, row);
    }
    const bool stopped = stopRequested_;
    show();
    rows.finish(events_);
    writer.end(std::move(read));
    // Counted while the writer makes the last rows durable.
    if (!unread && !writer.failed() && !stopped)
        result.rowsLeft = rowsWithDataFrom(reader, row);
    while (!writer.wait(int(kEventIntervalMs)))
        events_.processEvents();
    result.rowsStored = writer.rowsStored();
    result.lastRow = row;
    QString reason;
    if (writer.failed()) {
        const ImportWriter::Failure& failure = writer.failure();
        result.lastRow = failure.row;
        try {
            std::rethrow_exception(failure.raised);
        } catch (const std::exception& e) {
            reason = rowFailure(e, failure.cells, failure.row);
        }
    } else if (unread) {
        reason = *unread;
    }
    if (const auto lost = writer.lastCommitFailure()) {
        try {
            std::rethrow_exception(lost);
        } catch (const std::exception& e) {
            // Told once when the last batch failed as the row did.
            const QString more = failureText(e);
            if (reason.isEmpty())
                reason = more;
            else if (!reason.contains(more))
                reason += QLatin1Char('\n') + more;
        }
    }
    if (!reason.isEmpty()) {
        result.ending = Ending::Failed;
        result.rowsLeft = 0;
        view_.setProgressText(QString());
        view_.setShareText(shareText(reader.shareRead()));
        MessageBox::show(
            kCaption,
            QStringLiteral("导入在第 %1 行停止：\n%2\n此前已导入 %3 行。")
                .arg(QString::number(result.lastRow), reason, QString::number(result.rowsStored)),
            MessageBox::Icon::Warning);
        return result;
    }
    result.ending = stopped ? Ending::Stopped : Ending::Completed;
    QStringList notes;
    if (reader.hiddenBesideVisible())
        notes << QStringLiteral("读取的是第一张工作表“%1”，它在 Excel 中是隐藏的；"
                                "打开文件时看到的工作表没有读取。")
                     .arg(reader.sheetName());
    if (result.rowsLeft > 0)
        notes << QStringLiteral("第 %1 行的 A 列（工厂名称）是空的，导入到此为止；"
                                "从这一行起还有 %2 行有内容，没有导入。")
                     .arg(QString::number(result.lastRow), QString::number(result.rowsLeft));
    MessageBox::show(QStringLiteral(" 系统提示"),
                     notes.isEmpty()
                         ? QStringLiteral("导入员工资料完成!")
                         : QStringLiteral("导入员工资料完成!\n\n") + notes.join(QLatin1Char('\n')),
                     MessageBox::Icon::Information);
    view_.setProgressText(QStringLiteral("导入员工资料完成"));
    view_.setProgressValue(100);
    // A stopped import read ahead of the rows it stored.
    view_.setShareText(
        shareText(result.ending == Ending::Completed ? reader.shareRead() : rows.shareRead()));
    return result;
}

} // namespace tombolix
