#include "dialogs/SetCurrItem.h"

#include "store/Statements.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QTableView>

namespace tombolix {

TSetCurrItemFrm::TSetCurrItemFrm(Connection& connection, QWidget* parent)
    : QDialog(parent), ADOQuery2(connection, sql::selectItemsWithPlaces()) {
    setObjectName(QStringLiteral("SetCurrItemFrm"));
    setWindowTitle(QStringLiteral("选择奖项"));
    setFixedSize(613, 440);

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
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &QDialog::accept);
    dxDBGrid1->view()->installEventFilter(this);

    ActCose = new QAction(this);
    ActCose->setShortcut(QKeySequence(Qt::Key_Escape));
    ActCose->setShortcutContext(Qt::WindowShortcut);
    addAction(ActCose);
    connect(ActCose, &QAction::triggered, this, &QDialog::reject);
}

TSetCurrItemFrm::~TSetCurrItemFrm() = default;

int TSetCurrItemFrm::chosenItem() const {
    if (!ADOQuery2.isOpen() || ADOQuery2.isEmpty() || ADOQuery2.eof())
        return 0;
    return ADOQuery2.asInteger(QStringLiteral("RecNo"));
}

bool TSetCurrItemFrm::FormKeyPress(QKeyEvent* event) {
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
