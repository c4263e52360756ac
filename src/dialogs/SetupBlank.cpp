/*
 * Builds the blank-list dialog from two halves: the white list of fixed winners, each with a prize
 * item, and the black list of people who never win. Each half has a number box, a name text, add,
 * delete and save buttons, and a grid bound to one of the `lists` data sets. Every handler runs
 * inside runGuarded, calls one `lists` method, and then calls showCurrentRows, which copies the
 * current rows back into the boxes. FormShow must run before the boxes mean anything, because it
 * loads the lists and the item box. The `typing_` flag is shared with showRow and stops the number
 * box from being overwritten while the user types in it.
 */
#include "dialogs/SetupBlank.h"

#include "dialogs/SelectEmpDlg.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "widgets/DataGrid.h"
#include "widgets/FormParts.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>

namespace tombolix {

namespace {

using List = BlankLists::List;

// Each title serves both as the label above a half and as that half's grid caption.
const QString kWhiteTitle = QStringLiteral("设定白名单(内定中奖人):");
const QString kBlackTitle = QStringLiteral("设定黑名单（不中奖人）:");
// Shown only when lists.whiteRowOutsideRange() says the current white entry lies outside its
// item's drawable range.
const QString kOutsideRangeWarning =
    QStringLiteral("注意：此人不在该奖项的可抽范围内，内定后仍会中奖。");

QLineEdit* makeNumberBox(QWidget* parent, const char* name, const QRect& place) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(QStringLiteral("工号："));
    box->setGeometry(place);
    return box;
}

// PlainText makes a name containing markup characters show exactly as stored.
QLabel* makeNameText(QWidget* parent, const char* name, const QRect& place) {
    QLabel* text = makeLabel(parent, name, QString(), place);
    text->setAccessibleName(QStringLiteral("姓名"));
    text->setTextFormat(Qt::PlainText);
    return text;
}

// The grid is only pointed at `rows` and does not own it, which is why the destructor unbinds each
// grid before the data sets go.
DataGrid* makeGrid(QWidget* parent, const char* name, const QString& caption, DataSet& rows,
                   const QList<GridColumn>& columns, const QRect& place) {
    auto* grid = new DataGrid(caption, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumns(columns);
    GridOptions options;
    options.rowIndicator = true;
    options.footerField = QStringLiteral("sCompCode");
    options.canAppend = true;
    options.canInsert = true;
    options.canDelete = true;
    grid->setOptions(options);
    grid->setDataSet(&rows);
    grid->setGeometry(place);
    return grid;
}

QAction* makeAction(QWidget* parent, const char* name, const QString& caption) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A row counts as present when the set is open and is either being edited or inserted, or is not
// at eof. For example, an open empty set in Browse is at eof, so both widgets are cleared. While
// the user types, the number box is left alone. Otherwise it is written only when its text
// differs, so an unchanged box keeps its cursor.
void showRow(const DataSet& set, QLineEdit* number, QLabel* name, bool typing) {
    const bool hasRow = set.isOpen() && (set.state() == DataSet::State::Edit ||
                                         set.state() == DataSet::State::Insert || !set.eof());
    const QString sNo = hasRow ? set.asString(QStringLiteral("sNo")) : QString();
    if (!typing && number->text() != sNo)
        number->setText(sNo);
    name->setText(hasRow ? set.asString(QStringLiteral("sName")) : QString());
}

} // namespace

TSetupBlankFrm::TSetupBlankFrm(Connection& connection, QWidget* owner)
    : QDialog(owner), lists(connection) {
    setObjectName(QStringLiteral("SetupBlankFrm"));
    setWindowTitle(QStringLiteral("系统设置"));
    // The fixed size matches the absolute geometries given to every child below.
    setFixedSize(725, 309);

    buildWhiteHalf();
    buildBlackHalf();
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("确认"), QRect(282, 276, 75, 27));
    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("取消"), QRect(368, 276, 75, 27));
    // accept and reject both end in the done override, so a pending grid row is posted before the
    // dialog can close.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // One action serves both grids' context menus; ActClearExecute decides by focus which list it
    // clears.
    ActClear = makeAction(this, "ActClear", QStringLiteral("清除列表"));
    connect(ActClear, &QAction::triggered, this,
            [this] { runGuarded([this] { ActClearExecute(); }); });
    dxDBGrid1->addContextAction(ActClear);
    dxDBGrid2->addContextAction(ActClear);

    // The boxes above each grid follow its current row, also when a cell of
    // it is edited in the grid.
    const auto follow = [this] {
        runGuarded([this] {
            // followWhiteRow runs for changes in either grid, and it runs before the boxes are
            // refreshed from the rows.
            lists.followWhiteRow();
            showCurrentRows();
        });
    };
    for (DataGrid* grid : {dxDBGrid1, dxDBGrid2}) {
        connect(grid->model(), &DataSetModel::currentRowChanged, this, follow);
        connect(grid->model(), &QAbstractItemModel::dataChanged, this, follow);
    }
}

TSetupBlankFrm::~TSetupBlankFrm() {
    // The grids outlive the data sets, which go with the members; nothing
    // may follow them while they do.
    for (DataGrid* grid : {dxDBGrid1, dxDBGrid2}) {
        grid->model()->disconnect(this);
        // Leaves each grid with no pointer to a data set that is about to be destroyed.
        grid->setDataSet(nullptr);
    }
}

void TSetupBlankFrm::buildWhiteHalf() {
    Label7 = makeLabel(this, "Label7", kWhiteTitle, QRect(8, 6, 300, 20));
    Label1 = makeLabel(this, "Label1", QStringLiteral("工号："), QRect(8, 32, 40, 22));
    DBEdit1 = makeNumberBox(this, "DBEdit1", QRect(48, 32, 110, 22));
    Label1->setBuddy(DBEdit1);
    DBText1 = makeNameText(this, "DBText1", QRect(166, 32, 120, 22));
    Label3 = makeLabel(this, "Label3", QStringLiteral("奖项"), QRect(8, 58, 40, 22));
    dxDBLookupEdit1 = new QComboBox(this);
    dxDBLookupEdit1->setObjectName(QStringLiteral("dxDBLookupEdit1"));
    dxDBLookupEdit1->setAccessibleName(QStringLiteral("奖项"));
    dxDBLookupEdit1->setGeometry(48, 58, 150, 22);
    Label3->setBuddy(dxDBLookupEdit1);
    Button1 = makeButton(this, "Button1", QStringLiteral("增加"), QRect(206, 56, 46, 26));
    Button2 = makeButton(this, "Button2", QStringLiteral("删除"), QRect(256, 56, 46, 26));
    BitBtn3 = makeButton(this, "BitBtn3", QStringLiteral("保存"), QRect(306, 56, 50, 26));
    // Only the white grid has the sItemName column, because only white entries carry a prize item.
    dxDBGrid1 = makeGrid(this, "dxDBGrid1", kWhiteTitle, lists.ADOQuery1,
                         {{QStringLiteral("sNo"), QStringLiteral("号码"), 62},
                          {QStringLiteral("sName"), QStringLiteral("姓名"), 62},
                          {QStringLiteral("sCompCode"), QStringLiteral("公司"), 70},
                          {QStringLiteral("sDartNo"), QStringLiteral("部门"), 60},
                          {QStringLiteral("sItemName"), QStringLiteral("奖项"), 70}},
                         QRect(8, 88, 348, 180));
    // Sits left of the OK and Cancel buttons and starts hidden; showCurrentRows alone decides
    // whether it shows.
    rangeWarning = makeLabel(this, "rangeWarning", kOutsideRangeWarning, QRect(8, 276, 268, 27));
    rangeWarning->setWordWrap(true);
    rangeWarning->setStyleSheet(QStringLiteral("color: #c00000;"));
    rangeWarning->hide();

    ActADD = makeAction(this, "ActADD", QStringLiteral("增加"));
    ActDEL = makeAction(this, "ActDEL", QStringLiteral("删除"));
    connect(ActADD, &QAction::triggered, this, [this] { runGuarded([this] { ActADDExecute(); }); });
    connect(ActDEL, &QAction::triggered, this, [this] { runGuarded([this] { ActDELExecute(); }); });
    // The buttons trigger the actions, so a click and an action run the same guarded handler.
    connect(Button1, &QPushButton::clicked, ActADD, &QAction::trigger);
    connect(Button2, &QPushButton::clicked, ActDEL, &QAction::trigger);
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn3Click(); }); });
    // textEdited fires only for user edits and not for setText, so showRow writing the box does
    // not loop back into typeNumber.
    connect(DBEdit1, &QLineEdit::textEdited, this,
            [this](const QString& text) { typeNumber(List::White, text); });
    // activated fires only when the user picks an entry, not on the setCurrentIndex in
    // showCurrentRows.
    connect(dxDBLookupEdit1, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { runGuarded([this, index] { pickItem(index); }); });
    // The filter catches Enter in the number boxes and the item box losing focus.
    DBEdit1->installEventFilter(this);
    dxDBLookupEdit1->installEventFilter(this);
}

// Mirrors the white half without an item box or a warning.
void TSetupBlankFrm::buildBlackHalf() {
    Label10 = makeLabel(this, "Label10", kBlackTitle, QRect(368, 6, 300, 20));
    Label2 = makeLabel(this, "Label2", QStringLiteral("工号："), QRect(368, 32, 40, 22));
    DBEdit3 = makeNumberBox(this, "DBEdit3", QRect(408, 32, 110, 22));
    Label2->setBuddy(DBEdit3);
    DBText2 = makeNameText(this, "DBText2", QRect(526, 32, 120, 22));
    Button3 = makeButton(this, "Button3", QStringLiteral("增加"), QRect(566, 56, 46, 26));
    Button4 = makeButton(this, "Button4", QStringLiteral("删除"), QRect(616, 56, 46, 26));
    Button5 = makeButton(this, "Button5", QStringLiteral("保存"), QRect(666, 56, 50, 26));
    dxDBGrid2 = makeGrid(this, "dxDBGrid2", kBlackTitle, lists.ADOQuery2,
                         {{QStringLiteral("sNo"), QStringLiteral("号码"), 80},
                          {QStringLiteral("sName"), QStringLiteral("姓名"), 80},
                          {QStringLiteral("sCompCode"), QStringLiteral("公司"), 90},
                          {QStringLiteral("sDartNo"), QStringLiteral("部门"), 80}},
                         QRect(368, 88, 349, 180));

    actAdd2 = makeAction(this, "actAdd2", QStringLiteral("增加"));
    ActDEL2 = makeAction(this, "ActDEL2", QStringLiteral("删除"));
    connect(actAdd2, &QAction::triggered, this,
            [this] { runGuarded([this] { actAdd2Execute(); }); });
    connect(ActDEL2, &QAction::triggered, this,
            [this] { runGuarded([this] { ActDEL2Execute(); }); });
    connect(Button3, &QPushButton::clicked, actAdd2, &QAction::trigger);
    connect(Button4, &QPushButton::clicked, ActDEL2, &QAction::trigger);
    connect(Button5, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button5Click(); }); });
    connect(DBEdit3, &QLineEdit::textEdited, this,
            [this](const QString& text) { typeNumber(List::Black, text); });
    DBEdit3->installEventFilter(this);
}

void TSetupBlankFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; only the show Qt sends when the dialog is opened reloads the lists.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TSetupBlankFrm::FormShow() {
    // Runs first so the sets are open before their field sizes are read below.
    lists.FormShow();
    // A number longer than the list keeps could never be stored.
    for (auto [box, set] :
         {std::pair{DBEdit1, &lists.ADOQuery1}, std::pair{DBEdit3, &lists.ADOQuery2}}) {
        const int size = set->fieldInfo(QStringLiteral("sNo")).size;
        // A size of 0 or less means the size is unknown, and 32767 is QLineEdit's own default
        // limit. A 10-character sNo field caps the box at 10.
        box->setMaxLength(size > 0 ? size : 32767);
    }
    // Filled after the lists load, so showCurrentRows can then select the current item by its
    // data.
    fillItemBox();
    showCurrentRows();
}

bool TSetupBlankFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == DBEdit1) {
                runGuarded([this] { DBEdit1KeyPress(); });
                // Consuming Enter keeps it from going on to other handlers, such as the dialog's
                // default button.
                return true;
            }
            if (watched == DBEdit3) {
                runGuarded([this] { DBEdit3KeyPress(); });
                return true;
            }
        }
    }
    // The box's own list taking the focus is not leaving the box.
    if (event->type() == QEvent::FocusOut && watched == dxDBLookupEdit1 &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        runGuarded([this] { dxDBLookupEdit1Exit(); });
    // Every other event, and Enter in any other widget, goes on to the base filter unchanged.
    return QDialog::eventFilter(watched, event);
}

void TSetupBlankFrm::typeNumber(List which, const QString& text) {
    // The row follows the box here, not the box the row: the edit it starts
    // must not write the row's old number back into the box.
    const QScopedValueRollback<bool> typing(typing_, true);
    // While lists.typeNumber runs, typing_ is true and any showCurrentRows leaves this box as
    // typed. The rollback restores the flag even if the call throws.
    runGuarded([this, which, &text] { lists.typeNumber(which, text); });
}

void TSetupBlankFrm::DBEdit1KeyPress() {
    enterNumber(List::White, DBEdit1);
}

void TSetupBlankFrm::DBEdit3KeyPress() {
    enterNumber(List::Black, DBEdit3);
}

void TSetupBlankFrm::enterNumber(List which, QLineEdit* box) {
    if (lists.enterNumber(which, box->text()) == BlankLists::NumberResult::Empty)
        MessageBox::show(QStringLiteral("系统提示"), QStringLiteral("号码不能为空,请输入号码!"),
                         MessageBox::Icon::Information);
    // Runs in every case; typing_ is false here, so the box is rewritten with the row's stored
    // number.
    showCurrentRows();
}

void TSetupBlankFrm::ActADDExecute() {
    addFromPicker(List::White);
}

void TSetupBlankFrm::actAdd2Execute() {
    addFromPicker(List::Black);
}

void TSetupBlankFrm::addFromPicker(List which) {
    // The picker is handed ADOQuery3. A cancelled picker, or one closed without an employee, adds
    // nothing.
    TSelectEmpDlgFrm picker(lists.ADOQuery3, this);
    if (picker.exec() == QDialog::Accepted && picker.hasEmployee())
        lists.addEmployee(which);
    showCurrentRows();
}

void TSetupBlankFrm::ActDELExecute() {
    lists.deleteCurrent(List::White);
    showCurrentRows();
}

void TSetupBlankFrm::ActDEL2Execute() {
    lists.deleteCurrent(List::Black);
    showCurrentRows();
}

void TSetupBlankFrm::ActClearExecute() {
    // The list whose grid has the focus; none when neither has it.
    if (dxDBGrid1->hasGridFocus())
        lists.clear(List::White);
    else if (dxDBGrid2->hasGridFocus())
        lists.clear(List::Black);
    // Refreshes even when no list was cleared.
    showCurrentRows();
}

void TSetupBlankFrm::BitBtn3Click() {
    // Saving means posting the row still being edited in the grid.
    dxDBGrid1->postPending();
}

void TSetupBlankFrm::Button5Click() {
    dxDBGrid2->postPending();
}

void TSetupBlankFrm::dxDBLookupEdit1Exit() {
    // The black grid is posted only when the white grid's post succeeds, so a refused white row
    // stops there.
    if (dxDBGrid1->postPending())
        dxDBGrid2->postPending();
}

void TSetupBlankFrm::done(int result) {
    // The same short-circuit applies to OK and Cancel alike: a refused row in either grid keeps
    // the dialog open, and the black grid is not tried after a white refusal.
    if (!dxDBGrid1->postPending() || !dxDBGrid2->postPending())
        return;
    QDialog::done(result);
}

void TSetupBlankFrm::fillItemBox() {
    dxDBLookupEdit1->clear();
    const DataSet& items = lists.ADOQuery4;
    // Reads the data set's view rows, not its raw rows. Each entry shows ItemName and carries
    // RecNo as its data.
    for (int row = 0; row < items.viewCount(); ++row)
        dxDBLookupEdit1->addItem(items.viewValue(row, QStringLiteral("ItemName")).toString(),
                                 items.viewValue(row, QStringLiteral("RecNo")));
}

void TSetupBlankFrm::pickItem(int index) {
    // toInt gives 0 when the entry has no usable data.
    lists.pickItem(dxDBLookupEdit1->itemData(index).toInt());
    showCurrentRows();
}

void TSetupBlankFrm::showCurrentRows() {
    showRow(lists.ADOQuery1, DBEdit1, DBText1, typing_);
    showRow(lists.ADOQuery2, DBEdit3, DBText2, typing_);
    // The box shows the current entry's prize item; over an empty list, the
    // item a new entry would get.
    const DataSet& white = lists.ADOQuery1;
    const bool hasRow = white.isOpen() && (white.state() != DataSet::State::Browse || !white.eof());
    // With a row present, the item comes from the row's sTime; otherwise it comes from
    // lists.selectedItem().
    const int item = hasRow ? white.asInteger(QStringLiteral("sTime")) : lists.selectedItem();
    // findData returns -1 when no entry carries that number, which leaves the box with no
    // selection. An sTime of 3 selects the entry whose RecNo is 3.
    dxDBLookupEdit1->setCurrentIndex(dxDBLookupEdit1->findData(item));
    rangeWarning->setVisible(lists.whiteRowOutsideRange());
}

} // namespace tombolix
