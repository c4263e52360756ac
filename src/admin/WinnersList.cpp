/*
 * Does the winners list's two window-free jobs. Removing a row's winner asks first, then hands the
 * number, company and item RecNo to DeleteWinner. An export picks the Excel 2007 or Excel 4.0
 * writer from the chosen file name and filter.
 */
#include "admin/WinnersList.h"

#include "engine/WinnerRemoval.h"
#include "platform/MessageBox.h"
#include "sheets/Biff4Writer.h"
#include "sheets/XlsxWriter.h"
#include "store/FailureText.h"

namespace tombolix::winnerslist {

namespace {
// Index of the Excel 2007 entry in the request's filter, the second of its two choices.
constexpr int kXlsxFilter = 1;

bool hasSuffix(const QString& path, const QString& suffix) {
    return path.endsWith(suffix, Qt::CaseInsensitive);
}
} // namespace

bool askAndRemove(Connection& connection, const ListedWinner& winner) {
    if (MessageBox::show(
            QStringLiteral("系统提示"), QStringLiteral("  您确定要删除此获奖者吗？   "),
            MessageBox::Icon::Question, MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return false;
    try {
        DeleteWinner(connection, winner.number, winner.company, winner.itemRecNo);
    } catch (const std::exception& e) {
        // A failed delete is rethrown through failureKeeping with the note that no winner record
        // was deleted.
        throw failureKeeping(e, QStringLiteral("没有删除任何中奖记录。"));
    }
    return true;
}

QString datedFileName(const QString& title, QDate day, const QString& extension) {
    return title + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.') + extension;
}

Choosers::FileRequest exportRequest(const QString& title, QDate day) {
    Choosers::FileRequest request;
    request.filter = QStringLiteral("Excel文件|*.xls|Excel 2007 文件|*.xlsx");
    request.defaultExt = QStringLiteral("xls");
    request.initialPath = datedFileName(title, day, request.defaultExt);
    return request;
}

void exportTo(const Choosers::FileChoice& choice, const SheetTable& table) {
    // The suffix test ignores case. For example "a.XLSX" under either filter and "a" under filter
    // 1 give a workbook, while "a.xls" under filter 1 and "a" under filter 0 give an Excel 4.0
    // sheet.
    const bool xlsx =
        hasSuffix(choice.path, QStringLiteral(".xlsx")) ||
        (choice.filterIndex == kXlsxFilter && !hasSuffix(choice.path, QStringLiteral(".xls")));
    if (xlsx)
        writeXlsxSheet(choice.path, table);
    else
        writeBiff4Sheet(choice.path, table);
}

} // namespace tombolix::winnerslist
