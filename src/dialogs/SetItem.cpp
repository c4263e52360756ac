/*
 * Lets the operator fill in one new prize item: the existing items show above in a disabled grid,
 * and four boxes below write straight into the record the caller appended to ADOQuery2. The
 * new-record hook gives that record its defaults, loadEditors() copies them into the boxes on
 * show, and each edit goes back to the record as it is typed. The picture path and award range
 * stay in the dialog for the caller, while the finale mark goes into IsFinale. BitBtn1Click()
 * checks the numbers and the per-draw rule, then asks for confirmation before accepting.
 */
#include "dialogs/SetItem.h"

#include "admin/SystemSetup.h"
#include "dialogs/AwardRangeDlg.h"
#include "platform/Choosers.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "store/Journal.h"
#include "store/Statements.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace tombolix {

namespace {
const QString kDesignFont = QStringLiteral("微软雅黑");
// Number boxes get no length limit, only the integer validator.
constexpr int kTextFieldSize = 50; // ItemName and Awards

QFont entryFont() {
    QFont font(kDesignFont);
    font.setPixelSize(24);
    font.setBold(true);
    return font;
}

void paintRed(QWidget* widget) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    pal.setColor(QPalette::Text, Qt::red);
    widget->setPalette(pal);
}
} // namespace

TSetItemFrm::TSetItemFrm(Connection& connection, QWidget* parent)
    : QDialog(parent), ADOQuery2(connection, sql::selectAllItems()) {
    setObjectName(QStringLiteral("SetItemFrm"));
    setWindowTitle(QStringLiteral("设置新奖项"));
    setFixedSize(790, 562);
    // Each record appended to ADOQuery2 passes through ADOQuery2NewRecord and gets its defaults
    // there.
    ADOQuery2.setNewRecordHook([this](DataSet& dataSet) { ADOQuery2NewRecord(dataSet); });
    journal::journalItemWrites(ADOQuery2);

    dxDBGrid1 = new DataGrid(QStringLiteral("奖项"), this);
    dxDBGrid1->setGeometry(0, 0, 790, 433);
    GridOptions options;
    options.largeType = true;
    options.rowSelect = true;
    options.rowHeight = 52;
    options.readOnly = true;
    dxDBGrid1->setOptions(options);
    dxDBGrid1->setColumns({
        {QStringLiteral("ItemName"), QStringLiteral("奖项"), 240, Qt::AlignCenter, true},
        {QStringLiteral("Awards"), QStringLiteral("奖品"), 240, Qt::AlignCenter, true},
        {QStringLiteral("SumNumber"), QStringLiteral("中奖人数"), 150,
         Qt::AlignRight | Qt::AlignVCenter, true},
        {QStringLiteral("iNumber"), QStringLiteral("每次几个"), 150,
         Qt::AlignRight | Qt::AlignVCenter, true},
    });
    dxDBGrid1->setDataSet(&ADOQuery2);
    // It only shows what is there; the new item is typed below it.
    dxDBGrid1->setEnabled(false);

    DBEdit1 = addEditor(QStringLiteral("奖项名称"), QStringLiteral("ItemName"), false, 0);
    DBEdit2 = addEditor(QStringLiteral("奖品名称"), QStringLiteral("Awards"), false, 1);
    DBEdit3 = addEditor(QStringLiteral("中奖人数"), QStringLiteral("SumNumber"), true, 2);
    DBEdit4 = addEditor(QStringLiteral("每次抽中"), QStringLiteral("iNumber"), true, 3);

    BitBtn1 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(628, 484, 75, 36);
    BitBtn1->setDefault(true);
    // BitBtn1 is the only auto-default button, so Enter in an entry box presses OK rather than
    // Cancel or a side button.
    BitBtn1->setAutoDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn1Click(); }); });

    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(708, 484, 75, 36);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    BitBtnPicture = new QPushButton(QStringLiteral("奖品图片…"), this);
    BitBtnPicture->setObjectName(QStringLiteral("BitBtnPicture"));
    BitBtnPicture->setAccessibleName(QStringLiteral("奖品图片"));
    BitBtnPicture->setGeometry(628, 435, 155, 23);
    BitBtnPicture->setAutoDefault(false);
    connect(BitBtnPicture, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            const auto chosen =
                Choosers::openPicture({QStringLiteral("奖品图片"),
                                       QStringLiteral("图片文件|*.jpg;*.jpeg;*.png;*.webp;*.bmp"),
                                       QString(), chosenPicture_});
            if (!chosen)
                return;
            // A cancelled picker leaves the earlier choice, and the next picker starts at the
            // chosen picture.
            chosenPicture_ = chosen->path;
            BitBtnPicture->setToolTip(chosenPicture_);
            BitBtnPicture->setAccessibleDescription(chosenPicture_);
        });
    });
    RangeButton = new QPushButton(QStringLiteral("可抽范围…"), this);
    RangeButton->setObjectName(QStringLiteral("RangeButton"));
    RangeButton->setAccessibleName(QStringLiteral("可抽范围"));
    RangeButton->setGeometry(628, 459, 155, 23);
    RangeButton->setAutoDefault(false);
    connect(RangeButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { RangeButtonClick(); }); });

    FinaleBox = new QCheckBox(QStringLiteral("压轴揭晓（中奖者记录后逐位揭晓）"), this);
    FinaleBox->setObjectName(QStringLiteral("FinaleBox"));
    FinaleBox->setAccessibleName(QStringLiteral("压轴揭晓"));
    FinaleBox->setFont(entryFont());
    paintRed(FinaleBox);
    FinaleBox->setGeometry(12, 528, 600, 30);
    connect(FinaleBox, &QCheckBox::toggled, this, [this](bool marked) {
        // Each toggle by the operator writes the mark into the record at once; loadEditors blocks
        // this signal while it sets the box from the record.
        runGuarded([this, marked] { ADOQuery2.setField(QStringLiteral("IsFinale"), marked); });
    });

    Actclose = new QAction(this);
    Actclose->setShortcut(QKeySequence(Qt::Key_Escape));
    Actclose->setShortcutContext(Qt::WindowShortcut);
    addAction(Actclose);
    connect(Actclose, &QAction::triggered, this, &QDialog::reject);
}

TSetItemFrm::~TSetItemFrm() = default;

void TSetItemFrm::RangeButtonClick() {
    Connection& connection = ADOQuery2.connection();
    TAwardRangeDlg dialog(connection, range, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The range lives only in the dialog until the caller stores it. When it limits who may win,
    // the caption shows its row count, e.g. three rows give 可抽范围（3 项）.
    range = dialog.chosen();
    RangeButton->setText(range.limited()
                             ? QStringLiteral("可抽范围（%1 项）").arg(range.rows.size())
                             : QStringLiteral("可抽范围…"));
}

QLineEdit* TSetItemFrm::addEditor(const QString& caption, const QString& field, bool number,
                                  int column) {
    // Columns 0 to 3 sit 152 pixels apart, at left edges 12, 164, 316 and 468; labels go at y 440
    // and boxes at y 480.
    const int left = 12 + column * 152;
    auto* label = new QLabel(caption, this);
    label->setFont(entryFont());
    paintRed(label);
    label->setGeometry(left, 440, 146, 36);

    auto* editor = new QLineEdit(this);
    editor->setObjectName(QStringLiteral("DBEdit%1").arg(column + 1));
    editor->setAccessibleName(caption);
    editor->setFont(entryFont());
    paintRed(editor);
    editor->setGeometry(left, 480, 140, 42);
    label->setBuddy(editor);
    if (number) {
        // The validator spans the whole int range, so a box can still hold a text that is only
        // intermediate, such as a lone minus sign, which BitBtn1Click refuses.
        editor->setValidator(new QIntValidator(std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max(), editor));
    } else {
        editor->setMaxLength(kTextFieldSize);
    }
    // What the operator types goes into the new record at once; an emptied
    // number box leaves the field without a value.
    connect(editor, &QLineEdit::textEdited, this, [this, field, number](const QString& text) {
        runGuarded([this, field, number, text] {
            if (!number) {
                ADOQuery2.setField(field, text);
                return;
            }
            bool whole = false;
            // Text that does not parse as an int, empty text included, stores a null value: typing
            // "12" stores 12, and deleting it stores no value.
            const int value = text.toInt(&whole);
            ADOQuery2.setField(field, whole ? QVariant(value) : QVariant());
        });
    });
    bindings_.push_back({editor, field, number});
    return editor;
}

void TSetItemFrm::ADOQuery2NewRecord(DataSet& dataSet) {
    // iSeq is one more than recordCount() reports when the hook runs. The item starts with
    // placeholder texts, counts of 1, ExcNum 0 and IsExec false.
    dataSet.setField(QStringLiteral("iSeq"), dataSet.recordCount() + 1);
    dataSet.setField(QStringLiteral("ItemName"), QStringLiteral("特别奖"));
    dataSet.setField(QStringLiteral("Awards"), QStringLiteral("现金1000元"));
    dataSet.setField(QStringLiteral("SumNumber"), 1);
    dataSet.setField(QStringLiteral("iNumber"), 1);
    dataSet.setField(QStringLiteral("ExcNum"), 0);
    dataSet.setField(QStringLiteral("IsExec"), false);
}

void TSetItemFrm::showEvent(QShowEvent* event) {
    // The boxes are filled before the base class handles the show.
    loadEditors();
    QDialog::showEvent(event);
}

void TSetItemFrm::loadEditors() {
    if (!ADOQuery2.isOpen())
        return;
    for (const Binding& b : bindings_) {
        const QVariant value = ADOQuery2.value(b.field);
        // A null field shows as an empty box.
        b.editor->setText(value.isNull() ? QString() : value.toString());
    }
    {
        const QSignalBlocker quiet(FinaleBox);
        // A file that could not gain the mark (one that can only be read)
        // has no such field: the box stays off.
        const bool markable = ADOQuery2.hasField(QStringLiteral("IsFinale"));
        FinaleBox->setEnabled(markable);
        FinaleBox->setChecked(markable && ADOQuery2.value(QStringLiteral("IsFinale")).toInt() != 0);
    }
    // With all the text selected, the first key typed replaces the default item name.
    DBEdit1->setFocus();
    DBEdit1->selectAll();
}

void TSetItemFrm::BitBtn1Click() {
    // A number beyond the field's range, or a lone sign, would be stored as
    // no value while the box still shows it.
    for (const Binding& b : bindings_) {
        // An empty number box is allowed and stays a null field; only non-empty text the validator
        // does not accept stops OK.
        if (!b.number || b.editor->text().isEmpty() || b.editor->hasAcceptableInput())
            continue;
        MessageBox::show(QStringLiteral("系统提示"),
                         b.editor->accessibleName() +
                             QStringLiteral("请输入-2147483648到2147483647之间的整数！"),
                         MessageBox::Icon::Information);
        b.editor->setFocus();
        b.editor->selectAll();
        return;
    }
    // The same rule as the item grid of the settings: a draw fixes no more
    // than the item's winners, nor more than the panel can show.
    const PerDrawVerdict perDraw = checkWinnersPerDraw(
        ADOQuery2.value(QStringLiteral("iNumber")), ADOQuery2.value(QStringLiteral("SumNumber")));
    if (!perDraw.passes) {
        MessageBox::show(QStringLiteral(" 系统提示"), perDraw.refusal,
                         MessageBox::Icon::Information);
        // The focus goes to the winners-per-draw box, the value the rule judges against the total.
        DBEdit4->setFocus();
        DBEdit4->selectAll();
        return;
    }
    // Only Yes accepts; No leaves the dialog open with the record as typed.
    if (MessageBox::show(
            QStringLiteral("系统提示"),
            QStringLiteral("你确定要增加新的奖项吗！\n确认请点[是(Y)]，返回修改请点[否(N)]"),
            MessageBox::Icon::Information, MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes)
        accept();
}

} // namespace tombolix
