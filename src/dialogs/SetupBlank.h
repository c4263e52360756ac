#pragma once

#include "admin/BlankLists.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tombolix {

class DataGrid;

// The white and black lists, side by side. Everything is stored as the
// operator works; the dialog hands nothing back.
class TSetupBlankFrm : public QDialog {
    Q_OBJECT
public:
    TSetupBlankFrm(Connection& connection, QWidget* owner);
    ~TSetupBlankFrm() override;

    BlankLists lists;

    QLabel* Label7;
    QPushButton* Button1; // 增加
    QPushButton* Button2; // 删除
    QPushButton* BitBtn3; // 保存
    QLabel* Label1;
    QLineEdit* DBEdit1;
    QLabel* DBText1;
    QLabel* Label3;
    QComboBox* dxDBLookupEdit1;
    DataGrid* dxDBGrid1;
    // Shown while the current entry names somebody outside its item's range.
    QLabel* rangeWarning;

    QLabel* Label10;
    QLabel* Label2;
    QLineEdit* DBEdit3;
    QLabel* DBText2;
    QPushButton* Button3; // 增加
    QPushButton* Button4; // 删除
    QPushButton* Button5; // 保存
    DataGrid* dxDBGrid2;

    QPushButton* BitBtn1; // 确认
    QPushButton* BitBtn2; // 取消

    QAction* ActADD;
    QAction* ActDEL;
    QAction* actAdd2;
    QAction* ActDEL2;
    QAction* ActClear;

    void FormShow();
    void DBEdit1KeyPress(); // Enter in the white list's number box
    void DBEdit3KeyPress(); // Enter in the black list's number box
    void ActADDExecute();
    void actAdd2Execute();
    void ActDELExecute();
    void ActDEL2Execute();
    void ActClearExecute();
    void BitBtn3Click();
    void Button5Click();
    void dxDBLookupEdit1Exit();

    // Closing stores a row still being edited; a row the database refuses
    // keeps the dialog open with its message.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWhiteHalf();
    void buildBlackHalf();
    void addFromPicker(BlankLists::List which);
    void typeNumber(BlankLists::List which, const QString& text);
    void enterNumber(BlankLists::List which, QLineEdit* box);
    void fillItemBox();
    // The number boxes, names and prize item box show the current rows.
    void showCurrentRows();
    void pickItem(int index);

    bool typing_ = false; // a number box is passing its text to its row
};

} // namespace tombolix
