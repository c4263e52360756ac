/*
 * Presents the prize items the query returns in a large read-only grid. Enter, Return or a
 * double-click accepts the highlighted row, and the caller reads it through chosenItem(). Once
 * setMayWinCount() supplies a counter, the dialog observes the data set. Each change of current
 * row then rewrites the line below the grid with that count beside the places left. Escape rejects
 * through a shortcut that works anywhere in the window.
 */
#include "dialogs/SetCurrItem.h"

#include "store/FailureText.h"
#include "store/Statements.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

namespace tombolix {

TSetCurrItemFrm::TSetCurrItemFrm(Connection& connection, QWidget* parent)
    : QDialog(parent), ADOQuery2(connection, sql::selectItemsWithPlaces()) {
    setObjectName(QStringLiteral("SetCurrItemFrm"));
    setWindowTitle(QStringLiteral("选择奖项"));
    setFixedSize(613, 480);

    dxDBGrid1 = new DataGrid(QStringLiteral("选择奖项"), this);
    dxDBGrid1->setGeometry(0, 0, 613, 440);
    GridOptions options;
    options.largeType = true;
    options.rowSelect = true;
    options.rowHeight = 52;
    options.readOnly = true; // a picker: nothing is edited or deleted in place
    dxDBGrid1->setOptions(options);
    dxDBGrid1->setColumns({
        {QStringLiteral("ItemName"), QStringLiteral("奖项"), 220, Qt::AlignCenter, true},
        {QStringLiteral("Awards"), QStringLiteral("奖品"), 220, Qt::AlignCenter, true},
        {QStringLiteral("SumNumber"), QStringLiteral("中奖人数"), 170,
         Qt::AlignRight | Qt::AlignVCenter, true},
    });
    dxDBGrid1->setDataSet(&ADOQuery2);
    mayWinLine = new QLabel(this);
    mayWinLine->setGeometry(8, 444, 597, 32);
    mayWinLine->setAccessibleName(QStringLiteral("可以中奖人数"));
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &QDialog::accept);
    // The view holds the focus over the grid, so the filter on it catches Enter before the view
    // can use the key.
    dxDBGrid1->view()->installEventFilter(this);

    ActCose = new QAction(this);
    ActCose->setShortcut(QKeySequence(Qt::Key_Escape));
    ActCose->setShortcutContext(Qt::WindowShortcut);
    addAction(ActCose);
    connect(ActCose, &QAction::triggered, this, &QDialog::reject);
}

TSetCurrItemFrm::~TSetCurrItemFrm() {
    // Unhooked before the members are destroyed, so the data set cannot call currentChanged on a
    // dialog that is being torn down.
    ADOQuery2.removeObserver(this);
}

void TSetCurrItemFrm::setMayWinCount(std::function<int(int)> count) {
    mayWinCount_ = std::move(count);
    // Removing first keeps a repeated call from registering twice; the call below fills the line
    // for the row already highlighted.
    ADOQuery2.removeObserver(this);
    ADOQuery2.addObserver(this);
    currentChanged();
}

void TSetCurrItemFrm::currentChanged() {
    const int item = chosenItem();
    // With no counter yet, or no row (chosenItem() gives 0), the line stays empty.
    if (!mayWinCount_ || item == 0) {
        mayWinLine->clear();
        return;
    }
    // Places left are SumNumber less ExcNum: SumNumber 10 and ExcNum 3 leave 7, and a count of 5
    // then gets the 少于剩余名额 note.
    const int left = ADOQuery2.asInteger(QStringLiteral("SumNumber")) -
                     ADOQuery2.asInteger(QStringLiteral("ExcNum"));
    int count = 0;
    try {
        count = mayWinCount_(item);
    } catch (const std::exception& e) {
        // A row moved by the grid: no box over the picker, the line says it.
        mayWinLine->setText(QStringLiteral("可以中奖的人数无法读取：") + failureText(e));
        return;
    }
    QString text = QStringLiteral("可以中奖的人员：%1 人，剩余名额：%2 个").arg(count).arg(left);
    if (count < left)
        text += QStringLiteral("（少于剩余名额）");
    mayWinLine->setText(text);
    mayWinLine->setAccessibleDescription(text);
}

int TSetCurrItemFrm::chosenItem() const {
    if (!ADOQuery2.isOpen() || ADOQuery2.isEmpty() || ADOQuery2.eof())
        return 0;
    return ADOQuery2.asInteger(QStringLiteral("RecNo"));
}

bool TSetCurrItemFrm::FormKeyPress(QKeyEvent* event) {
    // Other keys return false, so the grid or the base class handles them.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    accept();
    return true;
}

bool TSetCurrItemFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TSetCurrItemFrm::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyPress(event))
        QDialog::keyPressEvent(event);
}

} // namespace tombolix
