#include "admin/EmployeeImport.h"

#include "platform/MessageBox.h"
#include "store/Journal.h"
#include "store/Statements.h"

#include <QFileInfo>

#include <optional>

namespace tombolix {

namespace {

const QString kCaption = QStringLiteral("系统提示");

QString progressText(int row, const QString& number, const QString& name) {
    return QStringLiteral("正在导入：第[") + QString::number(row) + QStringLiteral("]行，员工：[") +
           number + QStringLiteral("]") + QStringLiteral("姓名:[") + name + QStringLiteral("]");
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

void EmployeeImport::finish() {
    try {
        view_.reloadEmployees();
    } catch (...) {
        view_.setOkEnabled(true);
        running_ = false;
        throw;
    }
    view_.setOkEnabled(true);
    running_ = false;
}

EmployeeImport::Result EmployeeImport::run(const QString& path) {
    begin();
    std::unique_ptr<sheets::SheetReader> reader;
    try {
        reader = sheets::openSheet(path);
        source_ = {QFileInfo(path).fileName(), journal::fileSha256(path)};
    } catch (const Error& e) {
        MessageBox::show(kCaption, e.text(), MessageBox::Icon::Critical);
        finish();
        return {Ending::NotOpened, 0, 0};
    }
    Result result;
    try {
        result = readRows(*reader);
    } catch (...) {
        reader.reset();
        finish();
        throw;
    }
    reader.reset();
    finish();
    return result;
}

EmployeeImport::Result EmployeeImport::run(sheets::SheetReader& reader) {
    begin();
    source_ = {};
    Result result;
    try {
        result = readRows(reader);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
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
    Result result;
    int row = 1;
    int stored = 0;
    std::optional<Transaction> batch;
    const auto commit = [&] {
        if (!batch)
            return;
        batch->commit();
        batch.reset();
        result.rowsStored = stored;
    };
    // The last rows go with the import's entry in the journal.
    const auto commitLast = [&] {
        if (!batch)
            batch.emplace(connection_);
        journal::appendImport(connection_, source_.fileName, stored, source_.sha256);
        commit();
    };
    // The progress of the latest row, shown at the next event turn.
    int shownRow = 0;
    QString shownNumber;
    QString shownName;
    const auto show = [&] {
        if (shownRow == 0)
            return;
        view_.setProgressText(progressText(shownRow, shownNumber, shownName));
        view_.setProgressValue(shownRow % 100);
        shownRow = 0;
    };
    qint64 lastTurn = clock_.milliseconds() - kEventIntervalMs;
    try {
        while (true) {
            const QString company = reader.text(row, 1);
            if (company.isEmpty() || stopRequested_)
                break;
            if (clock_.milliseconds() - lastTurn >= kEventIntervalMs) {
                commit();
                show();
                events_.processEvents();
                lastTurn = clock_.milliseconds();
            }
            const QString department = reader.text(row, 2);
            const QString name = reader.text(row, 3);
            const QString number = reader.text(row, 4);
            shownRow = row;
            shownNumber = number;
            shownName = name;
            if (!batch)
                batch.emplace(connection_);
            connection_.execute(sql::insertEmployee(number, name, company, department));
            ++stored;
            ++row;
        }
        result.ending = stopRequested_ ? Ending::Stopped : Ending::Completed;
        result.lastRow = row;
        commitLast();
        show();
    } catch (const std::exception& e) {
        QString reason = e.what();
        if (const auto* error = dynamic_cast<const Error*>(&e))
            reason = error->text();
        // The rows before the failing one stay stored.
        try {
            commitLast();
        } catch (const Error& lost) {
            batch.reset();
            reason += QLatin1Char('\n') + lost.text();
        }
        show();
        result.ending = Ending::Failed;
        result.lastRow = row;
        MessageBox::show(kCaption,
                         QStringLiteral("导入在第 %1 行停止：\n%2\n此前已导入 %3 行。")
                             .arg(QString::number(row), reason, QString::number(result.rowsStored)),
                         MessageBox::Icon::Warning);
        return result;
    }
    MessageBox::show(QStringLiteral(" 系统提示"), QStringLiteral("导入员工资料完成!"),
                     MessageBox::Icon::Information);
    view_.setProgressText(QStringLiteral("导入员工资料完成"));
    view_.setProgressValue(100);
    return result;
}

} // namespace tombolix
