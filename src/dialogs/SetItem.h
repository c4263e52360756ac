#pragma once

#include "platform/Database.h"
#include "store/AwardRange.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tombolix {

class DataGrid;

// A new prize item: the existing items above, read only, and four entry boxes
// bound to the record the caller appended to ADOQuery2. OK after the operator
// confirmed, once the winners per draw pass the rule of the settings' item
// grid (checkWinnersPerDraw); the caller then posts the record.
class TSetItemFrm : public QDialog {
    Q_OBJECT
public:
    explicit TSetItemFrm(Connection& connection, QWidget* parent = nullptr);
    ~TSetItemFrm() override;

    // Every prize item by RecNo; the caller opens it and appends one record,
    // which gets the defaults of a new item.
    DataSet ADOQuery2;

    DataGrid* dxDBGrid1;
    QLineEdit* DBEdit1; // ItemName
    QLineEdit* DBEdit2; // Awards
    QLineEdit* DBEdit3; // SumNumber
    QLineEdit* DBEdit4; // iNumber
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    // 奖品图片: a picture for the new item, kept once the item is stored.
    QPushButton* BitBtnPicture;
    // 可抽范围: who may win the new item; the caller stores it with the item.
    QPushButton* RangeButton;
    AwardRange range;
    // 压轴揭晓: the item's winners are revealed once recorded (IsFinale).
    QCheckBox* FinaleBox;
    void RangeButtonClick();
    QAction* Actclose;

    // The picture the operator chose for the item; empty when none.
    const QString& chosenPicture() const { return chosenPicture_; }

    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ADOQuery2NewRecord(DataSet& dataSet);
    // The boxes show the record as it stands when the dialog opens.
    void loadEditors();
    QLineEdit* addEditor(const QString& caption, const QString& field, bool number, int column);

    struct Binding {
        QLineEdit* editor;
        QString field;
        bool number;
    };
    std::vector<Binding> bindings_;
    QString chosenPicture_;
};

} // namespace tombolix
