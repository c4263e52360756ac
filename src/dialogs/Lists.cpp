/*
 * Shows the winners with their prize items in a read-only grid under the journal's fingerprint, in
 * a fixed-size dialog centred over its owner. Esc, F10, F9 and Delete trigger the dialog's
 * commands, and F10, F9 and Delete also appear in the grid's context menu. Removing a winner
 * re-reads the list and the fingerprint and keeps the cursor near where it was. Export writes the
 * grid as it is shown, with its column order, widths, texts, fonts and colours, to a worksheet.
 * The report writes a PDF and says whether the journal check allows it to serve as proof.
 */
#include "dialogs/Lists.h"

#include "admin/WinnersList.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "report/EventReport.h"
#include "store/JournalAnchor.h"
#include "store/Statements.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

namespace tombolix {

namespace {

constexpr int kClientWidth = 790;
constexpr int kClientHeight = 515;
constexpr int kRowHeight = 42;

const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

// Centre is tested first, so a flag set with both centre and right gives Centre; anything else,
// justify included, gives Left.
SheetColumn::Align sheetAlign(Qt::Alignment alignment) {
    if (alignment & Qt::AlignHCenter)
        return SheetColumn::Align::Centre;
    if (alignment & Qt::AlignRight)
        return SheetColumn::Align::Right;
    return SheetColumn::Align::Left;
}

// Drops the alpha byte, leaving 0xRRGGBB.
quint32 rgbOf(const QColor& color) {
    return quint32(color.rgb() & 0xFFFFFF);
}

} // namespace

TListsFrm::TListsFrm(Connection& connection, QWidget* owner)
    : QDialog(owner), AwardList(connection, sql::selectWinnersWithItems()) {
    setObjectName(QStringLiteral("ListsFrm"));
    setWindowTitle(QStringLiteral("获奖名单"));
    setAccessibleName(QStringLiteral("获奖名单"));

    dxDBGrid1 = new DataGrid(QStringLiteral("获奖名单"), this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setColumns({
        {QStringLiteral("sCompCode"), QStringLiteral("部门名称"), 125,
         Qt::AlignLeft | Qt::AlignVCenter, true},
        {QStringLiteral("sNo"), QStringLiteral("中奖号码"), 171, kCentred, true},
        {QStringLiteral("sName"), QStringLiteral("姓名"), 171, kCentred, true},
        {QStringLiteral("ItemName"), QStringLiteral("奖项"), 171, kCentred, true},
        {QStringLiteral("Awards"), QStringLiteral("奖品"), 173, kCentred, true},
    });
    GridOptions options;
    options.rowIndicator = true;
    options.rowSelect = true;
    options.largeType = true;
    options.rowHeight = kRowHeight;
    options.gridLines = true;
    options.movableColumns = true;
    options.readOnly = true;
    dxDBGrid1->setOptions(options);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxDBGrid1);
    lblFingerprint = new QLabel(this);
    lblFingerprint->setObjectName(QStringLiteral("lblFingerprint"));
    lblFingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFingerprint->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(lblFingerprint);

    // Window shortcuts act whenever this dialog's window is active, not only while the grid has
    // focus.
    ActClose = addCommand(QStringLiteral("ActClose"), QKeySequence(Qt::Key_Escape),
                          &TListsFrm::ActCloseExecute);
    ActExport = addCommand(QStringLiteral("输出到EXECL(F10)"), QKeySequence(Qt::Key_F10),
                           &TListsFrm::ActExportExecute);
    ActReport = addCommand(QStringLiteral("打印报告(F9)"), QKeySequence(Qt::Key_F9),
                           &TListsFrm::ActReportExecute);
    ActDel = addCommand(QStringLiteral("删除获奖人"), QKeySequence(Qt::Key_Delete),
                        &TListsFrm::ActDelExecute);
    dxDBGrid1->addContextAction(ActExport);
    dxDBGrid1->addContextAction(ActReport);
    dxDBGrid1->addContextAction(ActDel);

    // Centring example: an owner of 1920×1080 at (0,0) puts the dialog at ((1920−790)/2,
    // (1080−515)/2) = (565, 282).
    setFixedSize(kClientWidth, kClientHeight);
    if (owner) {
        const QRect over = owner->geometry();
        move(over.x() + (over.width() - kClientWidth) / 2,
             over.y() + (over.height() - kClientHeight) / 2);
    }
    FormCreate();
}

// AwardList is a member and is destroyed before the QDialog base deletes its child grid, so the
// grid is detached first and never holds a destroyed data set.
TListsFrm::~TListsFrm() {
    dxDBGrid1->setDataSet(nullptr);
}

QAction* TListsFrm::addCommand(const QString& caption, const QKeySequence& key,
                               void (TListsFrm::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TListsFrm::FormCreate() {
    // Closing before opening makes the query read the records again even when the set is already
    // open.
    AwardList.close();
    AwardList.open();
    dxDBGrid1->setDataSet(&AwardList);
    showFingerprint();
}

void TListsFrm::showFingerprint() {
    const QString text = journal::fingerprintText(journal::showFingerprint(AwardList.connection()));
    lblFingerprint->setText(text);
    // With no fingerprint text, the label still gets a name that screen readers can announce.
    lblFingerprint->setAccessibleName(text.isEmpty() ? QStringLiteral("日志指纹") : text);
}

void TListsFrm::ActCloseExecute() {
    close();
}

void TListsFrm::ActDelExecute() {
    runGuarded([this] {
        if (!AwardList.isOpen() || AwardList.isEmpty())
            return;
        // The current row is remembered because re-opening the set moves the cursor.
        const int row = AwardList.position();
        // The winner is identified by number, company code and record number as text, all read
        // from the current record.
        const winnerslist::ListedWinner winner{
            AwardList.asString(QStringLiteral("sNo")),
            AwardList.asString(QStringLiteral("sCompCode")),
            QString::number(AwardList.asInteger(QStringLiteral("RecNo")))};
        // Nothing is re-read when the operator declines or nothing is removed.
        if (!winnerslist::askAndRemove(AwardList.connection(), winner))
            return;
        AwardList.close();
        AwardList.open();
        showFingerprint();
        // The cursor returns to the same index, or to the new last row. Example: removing the last
        // of five at position 4 gives min(4, 3) = 3.
        if (!AwardList.isEmpty())
            AwardList.moveTo(std::min(row, AwardList.recordCount() - 1));
    });
}

void TListsFrm::ActExportExecute() {
    runGuarded([this] {
        // The file is dated today; cancelling the chooser writes nothing.
        const auto choice = Choosers::saveFile(
            winnerslist::exportRequest(QStringLiteral("获奖名单"), QDate::currentDate()));
        if (choice)
            winnerslist::exportTo(*choice, shownSheet());
    });
}

void TListsFrm::ActReportExecute() {
    runGuarded([this] {
        Choosers::FileRequest request;
        request.filter = QStringLiteral("PDF文件|*.pdf");
        request.defaultExt = QStringLiteral("pdf");
        request.initialPath = winnerslist::datedFileName(QStringLiteral("抽奖结果报告"),
                                                         QDate::currentDate(), request.defaultExt);
        const auto choice = Choosers::saveFile(request);
        if (!choice)
            return;
        // The PDF is written whatever the verdict. The fingerprint label is read again afterwards
        // so it matches what the report was checked against.
        const journal::Verdict verdict = printEventReport(AwardList.connection(), choice->path);
        showFingerprint();
        // The name as the system writes it: "D:\抽奖\报告.pdf" on Windows.
        const QString shown = QDir::toNativeSeparators(choice->path);
        // A good verdict shows the fingerprint to note. Otherwise a warning explains the verdict
        // and says the report cannot serve as proof.
        if (verdict.ok)
            MessageBox::show(
                QStringLiteral("系统提示"),
                QStringLiteral("报告已保存：\n%1\n日志指纹 %2").arg(shown, verdict.fingerprint),
                MessageBox::Icon::Information);
        else
            MessageBox::show(QStringLiteral("系统提示"),
                             QStringLiteral("报告已保存：\n%1\n\n%2\n此报告不能作为凭证。")
                                 .arg(shown, journal::verdictText(verdict)),
                             MessageBox::Icon::Warning);
    });
}

SheetTable TListsFrm::shownSheet() const {
    const QTableView* view = dxDBGrid1->view();
    const QList<int> shown = dxDBGrid1->shownColumns();
    const QList<GridColumn>& columns = dxDBGrid1->model()->columns();
    SheetTable sheet;
    // `shown` lists model column indices in their displayed order, so moved columns keep their
    // place and hidden ones are left out. Width comes from the header section.
    for (const int c : shown) {
        const SheetColumn::Align align = sheetAlign(columns[c].alignment);
        // The same alignment is used for both alignment slots of the column.
        sheet.columns.push_back(
            {dxDBGrid1->caption(c), view->horizontalHeader()->sectionSize(c), align, align});
    }
    sheet.rowCount = dxDBGrid1->rowCount();
    // The text lambda maps a sheet column back to its model column and holds the grid pointer, so
    // it can only be called while the dialog still exists.
    sheet.text = [grid = dxDBGrid1, shown](int row, int column) {
        return grid->shownText(row, shown[column]);
    };
    const QFont font = view->font();
    sheet.look.fontName = font.family();
    // pixelSize() is −1 for a font set in points, and QFontInfo then gives the pixel size actually
    // used.
    sheet.look.fontPixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    sheet.look.bold = font.bold();
    sheet.look.textRgb = rgbOf(view->palette().color(QPalette::Text));
    sheet.look.backgroundRgb = rgbOf(view->palette().color(QPalette::Base));
    QStyleOptionViewItem option;
    option.initFrom(view);
    // The style reports the grid line colour as an int holding a QRgb, with an option set up from
    // the view.
    sheet.look.gridRgb = rgbOf(QColor::fromRgba(
        QRgb(view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view))));
    sheet.look.rowPixels = view->verticalHeader()->defaultSectionSize();
    return sheet;
}

} // namespace tombolix
