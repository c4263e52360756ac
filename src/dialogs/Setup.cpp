/*
 * Builds the system settings dialog: background music and picture, employee and prize item grids
 * edited in place, cycle count and reveal seconds, display and witness switches, and a password
 * box used by the reset. The data work goes to setup_, whose two data sets the grids show, and
 * import_ runs employee imports. Grid commands are QActions shared by buttons and context menus,
 * and each runs through runGuarded. FormShow() loads the settings into the controls on every show
 * the program makes. done() stores any row still being typed and waits for a running import before
 * closing.
 */
#include "dialogs/Setup.h"

#include "dialogs/AwardRangeDlg.h"
#include "dialogs/PhotoSetup.h"

#include "platform/Choosers.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "platform/Seams.h"
#include "store/AwardRange.h"
#include "store/JournalWitness.h"
#include "store/Settings.h"
#include "widgets/Colors.h"
#include "widgets/DataGrid.h"
#include "widgets/FormParts.h"
#include "widgets/PictureLoader.h"
#include "widgets/WholeNumberBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace tombolix {

namespace {
// Colours of Shape1: red while IsBlank is set, green otherwise.
const QColor kSwitchOn(255, 0, 0);
const QColor kSwitchOff(0, 128, 0);
const QString kMusicOn = QStringLiteral("开启音乐");
const QString kMusicOff = QStringLiteral("关掉音乐");
// The formats organisers bring first, together; then those of old.
const QString kMusicFilter =
    QStringLiteral("音乐|*.mp3;*.wma;*.wav;*.m4a;*.aac;*.flac;*.ogg|MP3|*.mp3|WMA|*.wma|AVI|*.avi");

// An edit with a browse button at its right end, both named after the label.
QLineEdit* makeButtonEdit(QWidget* parent, const char* name, QLabel* label, const QRect& place,
                          QToolButton*& browse) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label->text());
    // The edit takes the place less a square as wide as its height: for {72, 8, 548, 22} the edit
    // spans x 72 to 597 and the 22-pixel button x 598 to 619.
    edit->setGeometry(place.adjusted(0, 0, -place.height(), 0));
    label->setBuddy(edit);
    browse = new QToolButton(parent);
    browse->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
    browse->setText(QStringLiteral("..."));
    browse->setAccessibleName(QStringLiteral("浏览") + label->text());
    // place.right() is the last pixel inside the rectangle, hence the +1 that puts the button
    // flush against the edit.
    browse->setGeometry(place.right() - place.height() + 1, place.top(), place.height(),
                        place.height());
    return edit;
}
} // namespace

TSetupFrm::TSetupFrm(Connection& connection, Settings& settings, MediaPlayer& music,
                     EventPump& events, QWidget* parent, ImportClock* clock)
    : QDialog(parent), settings_(settings), music_(music), events_(events),
      setup_(connection, settings),
      ownClock_(clock ? nullptr : std::make_unique<SteadyImportClock>()),
      import_(connection, events, *this, clock ? *clock : *ownClock_) {
    setObjectName(QStringLiteral("SetupFrm"));
    setWindowTitle(QStringLiteral("系统设置"));
    setAccessibleName(windowTitle());
    // A fixed dialog border: the client area keeps its size.
    setFixedSize(628, 416);
    setSizeGripEnabled(false);
    buildControls();
    buildGrids();
    buildPasswordBox();
    buildActions();
    // The screen's pump outlives the dialog.
    connect(BitBtnPhotos, &QPushButton::clicked, this, [this, &events] {
        runGuarded([this, &events] {
            // Opened modally on the same connection and settings object, so a folder saved there
            // is already in settings_ when this dialog continues.
            TPhotoSetupFrm photos(setup_.ADOQuery1.connection(), settings_, events, this);
            photos.exec();
        });
    });
}

TSetupFrm::~TSetupFrm() = default;

void TSetupFrm::buildControls() {
    Label2 = makeLabel(this, "Label2", QStringLiteral("背景音乐:"), {8, 11, 62, 16});
    RzButtonEdit2 =
        makeButtonEdit(this, "RzButtonEdit2", Label2, {72, 8, 548, 22}, RzButtonEdit2Button);
    Label5 = makeLabel(this, "Label5", QStringLiteral("背景图片:"), {8, 39, 62, 16});
    RzButtonEdit1 =
        makeButtonEdit(this, "RzButtonEdit1", Label5, {72, 36, 548, 22}, RzButtonEdit1Button);

    Label7 = makeLabel(this, "Label7", QStringLiteral("员工列表:"), {8, 71, 70, 16});
    Button2 = makeButton(this, "Button2", QStringLiteral("清除员工列表"), {120, 66, 92, 24});
    Button3 = makeButton(this, "Button3", QStringLiteral("导入员工列表"), {216, 66, 94, 24});

    Label10 = makeLabel(this, "Label10", QStringLiteral("设置奖项:"), {318, 71, 62, 16});
    Button1 = makeButton(this, "Button1", QStringLiteral("初始化"), {382, 66, 58, 24});
    Button4 = makeButton(this, "Button4", QStringLiteral("删除奖项"), {444, 66, 66, 24});
    Label4 = makeLabel(this, "Label4", QStringLiteral("每次循环"), {514, 71, 50, 16});
    RzSpinEdit1 = new WholeNumberBox(this);
    RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
    RzSpinEdit1->setAccessibleName(Label4->text());
    // Cycles run from 5 to 50 in steps of 5.
    RzSpinEdit1->setRange(5, 50);
    RzSpinEdit1->setSingleStep(5);
    RzSpinEdit1->setGeometry(566, 66, 54, 24);
    Label4->setBuddy(RzSpinEdit1);

    Label1 = makeLabel(this, "Label1", QStringLiteral("准备就绪"), {8, 324, 612, 16});
    // Plain text, so messages that name files or rows are not read as markup.
    Label1->setTextFormat(Qt::PlainText);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("导入进度"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(8, 342, 548, 14);
    // The bar counts rows modulo 100; this tells how far through the file.
    ShareLabel = makeLabel(this, "ShareLabel", QString(), {562, 341, 58, 16});
    ShareLabel->setTextFormat(Qt::PlainText);
    ShareLabel->setAccessibleName(QStringLiteral("文件已读比例"));

    // Starts with the "off" caption; FormShow corrects it from settings_.MusicOff through
    // showMusicSwitch().
    Button5 = makeButton(this, "Button5", kMusicOff, {8, 364, 80, 26});
    BitBtn3 = makeButton(this, "BitBtn3", QStringLiteral("修改密码"), {92, 364, 80, 26});
    BitBtnPhotos = makeButton(this, "BitBtnPhotos", QStringLiteral("照片设置"), {176, 364, 80, 26});
    BatchAtOnce = new QCheckBox(QStringLiteral("大批量时一次显示全部"), this);
    BatchAtOnce->setObjectName(QStringLiteral("BatchAtOnce"));
    BatchAtOnce->setAccessibleName(BatchAtOnce->text());
    BatchAtOnce->setGeometry(262, 358, 168, 18);
    WitnessKey = new QCheckBox(QStringLiteral("使用见证口令"), this);
    WitnessKey->setObjectName(QStringLiteral("WitnessKey"));
    WitnessKey->setAccessibleName(WitnessKey->text());
    WitnessKey->setToolTip(QStringLiteral("开启后，组织者设定一个见证口令，此后每条抽奖记录都带上"
                                          "用它算出的见证签名；程序每次启动时要输入这个口令。"
                                          "日志一旦使用见证口令，就一直使用。"));
    WitnessKey->setGeometry(262, 376, 168, 18);
    MaskNames = new QCheckBox(QStringLiteral("隐私保护"), this);
    MaskNames->setObjectName(QStringLiteral("MaskNames"));
    MaskNames->setAccessibleName(MaskNames->text());
    MaskNames->setToolTip(
        QStringLiteral("开启后，抽奖屏幕上的姓名和工号只显示首尾（张*三、10**17）；"
                       "控制台、获奖名单、导出和报告仍显示全名。"));
    MaskNames->setGeometry(262, 394, 168, 18);
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("确认"), {432, 364, 80, 26});
    BitBtn1->setDefault(true);
    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("取消"), {516, 364, 80, 26});

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAccessibleName(QStringLiteral("白名单开关"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    // showSwitchState() sets the background of this small square from IsBlank.
    Shape1->setGeometry(606, 371, 12, 12);

    connect(RzButtonEdit2Button, &QToolButton::clicked, this,
            [this] { runGuarded([this] { RzButtonEdit2ButtonClick(); }); });
    connect(RzButtonEdit1Button, &QToolButton::clicked, this,
            [this] { runGuarded([this] { RzButtonEdit1ButtonClick(); }); });
    connect(Button5, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button5Click(); }); });
    // OK goes straight to done(), which guards its own storing.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn2Click(); }); });
}

void TSetupFrm::buildGrids() {
    // Rows are inserted, appended and deleted in the grid itself, without a
    // question, and stored one by one as the operator leaves them.
    GridOptions editing;
    editing.canAppend = true;
    editing.canInsert = true;
    editing.canDelete = true;

    dxDBGrid1 = new DataGrid(Label7->text(), this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setColumns({{QStringLiteral("CompCode"), QStringLiteral("工厂名称"), 84},
                           {QStringLiteral("DartNo"), QStringLiteral("部门"), 70},
                           {QStringLiteral("EmpCode"), QStringLiteral("工号"), 64},
                           {QStringLiteral("EmpName"), QStringLiteral("姓名"), 64}});
    GridOptions employees = editing;
    employees.footerField = QStringLiteral("EmpCode");
    dxDBGrid1->setOptions(employees);
    dxDBGrid1->setDataSet(&setup_.ADOQuery1);
    dxDBGrid1->setGeometry(8, 94, 302, 224);

    dxDBGrid2 = new DataGrid(Label10->text(), this);
    dxDBGrid2->setObjectName(QStringLiteral("dxDBGrid2"));
    dxDBGrid2->setColumns({{QStringLiteral("iSeq"), QStringLiteral("排序"), 36},
                           {QStringLiteral("ItemName"), QStringLiteral("奖项"), 64},
                           {QStringLiteral("Awards"), QStringLiteral("奖品"), 64},
                           {QStringLiteral("SumNumber"), QStringLiteral("中奖人数"), 56},
                           {QStringLiteral("iNumber"), QStringLiteral("每次几个"), 56},
                           {QStringLiteral("IsFinale"), QStringLiteral("压轴"), 36}});
    GridOptions items = editing;
    items.rowIndicator = true;
    dxDBGrid2->setOptions(items);
    dxDBGrid2->setDataSet(&setup_.ADOQuery2);
    dxDBGrid2->setGeometry(318, 94, 302, 196);
    RangeButton = makeButton(this, "RangeButton", QStringLiteral("可抽范围…"), {318, 294, 90, 24});
    connect(RangeButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { RangeButtonClick(); }); });
    // How long the winner of an item marked 压轴 above is revealed.
    RevealLabel = makeLabel(this, "RevealLabel", QStringLiteral("揭晓秒数"), {514, 299, 50, 16});
    RevealSeconds = new WholeNumberBox(this);
    RevealSeconds->setObjectName(QStringLiteral("RevealSeconds"));
    RevealSeconds->setAccessibleName(RevealLabel->text());
    RevealSeconds->setToolTip(QStringLiteral("勾选“压轴”的奖项，中奖者记录之后用这么多秒揭晓："
                                             "名字越滚越慢，工号逐位停下，最后显示姓名和照片。"));
    RevealSeconds->setRange(kShortestRevealSeconds, kLongestRevealSeconds);
    RevealSeconds->setGeometry(566, 294, 54, 24);
    RevealLabel->setBuddy(RevealSeconds);
}

void TSetupFrm::buildPasswordBox() {
    // Kept hidden over the grids until ActIniExecute shows it for a reset.
    gbPSW = new QGroupBox(QStringLiteral("请输入密码："), this);
    gbPSW->setObjectName(QStringLiteral("gbPSW"));
    gbPSW->setAccessibleName(gbPSW->title());
    gbPSW->setAutoFillBackground(true);
    QPalette pal = gbPSW->palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    gbPSW->setPalette(pal);
    gbPSW->setGeometry(164, 150, 300, 105);
    Label11 = makeLabel(gbPSW, "Label11", QStringLiteral("密码："), {20, 34, 48, 20});
    Edit1 = new QLineEdit(gbPSW);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(Label11->text());
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setGeometry(70, 32, 200, 24);
    Label11->setBuddy(Edit1);
    BitBtn15 = makeButton(gbPSW, "BitBtn15", QStringLiteral("确定"), {70, 66, 75, 26});
    BitBtn16 = makeButton(gbPSW, "BitBtn16", QStringLiteral("取消"), {160, 66, 75, 26});
    gbPSW->hide();
    connect(BitBtn15, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn15Click(); }); });
    connect(BitBtn16, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn16Click(); }); });
}

QAction* TSetupFrm::addAction(const QString& caption, const QString& hint,
                              void (TSetupFrm::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // Every command built here runs through runGuarded; the hint serves as both tool tip and
    // status tip.
    connect(action, &QAction::triggered, this,
            [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    return action;
}

void TSetupFrm::buildActions() {
    ActClear = addAction(QStringLiteral("清除员工列表"), QString(), &TSetupFrm::ActClearExecute);
    ActImport = addAction(QStringLiteral("导入员工列表"), QString(), &TSetupFrm::ActImportExecute);
    ActIni =
        addAction(QStringLiteral("初始化软件"), QStringLiteral("清除已经中奖名单，可以重新抽奖！"),
                  &TSetupFrm::ActIniExecute);
    ActDel = addAction(QStringLiteral("删除奖项"), QStringLiteral("删除奖项"),
                       &TSetupFrm::ActDelExecute);
    ActEditPWS = addAction(QStringLiteral("修改密码"), QString(), &TSetupFrm::ActEditPWSExecute);
    // Clearing and importing are also reachable from the employee grid's context menu.
    dxDBGrid1->addContextAction(ActClear);
    dxDBGrid1->addContextAction(ActImport);
    const std::pair<QPushButton*, QAction*> bound[] = {{Button2, ActClear},
                                                       {Button3, ActImport},
                                                       {Button1, ActIni},
                                                       {Button4, ActDel},
                                                       {BitBtn3, ActEditPWS}};
    // Each button triggers its action, so button, menu entry and handler share one path. The
    // button copies the action's hint as its tool tip, which is empty for actions given none.
    for (const auto& [button, action] : bound) {
        button->setToolTip(action->toolTip());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
    }
}

void TSetupFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Only
    // shows the program makes reload the settings, so edits in progress survive a restore.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TSetupFrm::FormShow() {
    RzButtonEdit1->setText(settings_.backImage);
    RzButtonEdit2->setText(settings_.backSound);
    RzSpinEdit1->setValue(shownCycleCount(settings_.iTime));
    RevealSeconds->setValue(revealSeconds(settings_.RevealSeconds));
    BatchAtOnce->setChecked(settings_.BatchAtOnce);
    MaskNames->setChecked(settings_.MaskNames);
    // A journal once marked stays marked, whatever the setting says.
    const bool witnessed = journal::witnessEntry(setup_.ADOQuery1.connection()) > 0;
    WitnessKey->setChecked(settings_.WitnessKey || witnessed);
    // Once the journal is witnessed the box is locked as well as checked.
    WitnessKey->setEnabled(!witnessed);
    // The data sets open after the settings fields are filled, and the widening below then
    // measures columns that hold data.
    setup_.openData();
    showMusicSwitch();
    showSwitchState();
    showItemColumnsWhole();
}

// The item grid's columns have grown to their captions and texts (a font
// wider than the form was drawn for, long prize names): the dialog grows to
// the right by what they lack, within the screen, so 每次几个 shows whole.
void TSetupFrm::showItemColumnsWhole() {
    const QTableView* view = dxDBGrid2->view();
    // The width wanted is the header's total section length, plus the row header, the frame on
    // both sides and a vertical scroll bar.
    const int wanted = view->horizontalHeader()->length() + view->verticalHeader()->width() +
                       2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    const QRect room = screen()->availableGeometry();
    // The shortfall is capped by the room left on screen. Wanted 340 against a view 302 wide gives
    // a lack of 38, unless the screen has less room beyond the frame; a lack of zero or below
    // leaves the layout alone.
    const int lack = std::min(wanted - view->width(), room.width() - frameGeometry().width());
    if (lack <= 0)
        return;
    setFixedSize(width() + lack, height());
    // Kept on the screen: what runs past its right edge moves left.
    move(x() - std::max(0, frameGeometry().right() - room.right()), y());
    using Widgets = std::initializer_list<QWidget*>;
    // Controls that reach the right edge widen by the lack, those anchored to it move by the lack,
    // and the password box moves by half to stay centred, e.g. 19 pixels for a lack of 38.
    for (QWidget* widened : Widgets{RzButtonEdit1, RzButtonEdit2, dxDBGrid2, Label1, ProgressBar1})
        widened->resize(widened->width() + lack, widened->height());
    for (QWidget* moved : Widgets{RzButtonEdit1Button, RzButtonEdit2Button, Label4, RzSpinEdit1,
                                  RevealLabel, RevealSeconds, ShareLabel, BitBtn1, BitBtn2, Shape1})
        moved->move(moved->x() + lack, moved->y());
    gbPSW->move(gbPSW->x() + lack / 2, gbPSW->y());
}

void TSetupFrm::showMusicSwitch() {
    // The caption names what a click will do: with the music off it offers 开启音乐.
    Button5->setText(settings_.MusicOff ? kMusicOn : kMusicOff);
    Button5->setAccessibleName(Button5->text());
}

void TSetupFrm::showSwitchState() {
    QPalette pal = Shape1->palette();
    pal.setColor(QPalette::Window, settings_.IsBlank ? kSwitchOn : kSwitchOff);
    Shape1->setPalette(pal);
    Shape1->setAccessibleDescription(settings_.IsBlank ? QStringLiteral("白名单开启")
                                                       : QStringLiteral("白名单关闭"));
}

void TSetupFrm::RzButtonEdit2ButtonClick() {
    const auto chosen = Choosers::openFile(
        {QStringLiteral("背景音乐"), kMusicFilter, QString(), RzButtonEdit2->text()});
    if (!chosen)
        return;
    // Tried before it is taken: a file this computer cannot play is refused
    // with the reason, and the music stays as it was. The dialog takes no
    // input meanwhile, though the window keeps answering.
    setEnabled(false);
    // An empty answer means the file can be taken. The event pump is passed in so the window keeps
    // answering while the file is tried.
    const QString problem = music_.playProblem(chosen->path, events_);
    setEnabled(true);
    // Disabling the dialog took the focus away, so it goes back to the browse button.
    RzButtonEdit2Button->setFocus();
    if (!problem.isEmpty()) {
        MessageBox::show(QStringLiteral("系统提示"),
                         QStringLiteral("不能选用这个背景音乐：%1\n原因：%2")
                             .arg(QDir::toNativeSeparators(chosen->path), problem),
                         MessageBox::Icon::Warning);
        return;
    }
    RzButtonEdit2->setText(chosen->path);
    // settings_ changes at once, before OK.
    settings_.backSound = chosen->path;
}

void TSetupFrm::RzButtonEdit1ButtonClick() {
    const auto chosen = Choosers::openPicture(
        {QStringLiteral("背景图片"), pictureChooserFilter(), QString(), RzButtonEdit1->text()});
    if (!chosen)
        return;
    RzButtonEdit1->setText(chosen->path);
    // The picture is taken without a trial, and the setting changes at once.
    settings_.backImage = chosen->path;
}

void TSetupFrm::Button5Click() {
    settings_.MusicOff = !settings_.MusicOff;
    showMusicSwitch();
    // Turning the music off gives the player an empty URL; turning it on gives it the background
    // sound again.
    music_.setUrl(settings_.MusicOff ? QString() : settings_.backSound);
}

void TSetupFrm::ActClearExecute() {
    // A row being typed goes with the others.
    dxDBGrid1->cancelPending();
    setup_.ActClearExecute();
}

void TSetupFrm::ActDelExecute() {
    setup_.ActDelExecute();
}

void TSetupFrm::ActIniExecute() {
    // The reset covers a prize row still being typed.
    if (!dxDBGrid2->postPending())
        return;
    // When the reset asks for the password, the box opens in front of the grids with a fresh
    // title, an empty field and the focus in it.
    if (setup_.ActIniExecute()) {
        gbPSW->setTitle(QStringLiteral("请输入密码："));
        gbPSW->setAccessibleName(gbPSW->title());
        Edit1->clear();
        gbPSW->show();
        gbPSW->raise();
        Edit1->setFocus();
        return;
    }
}

// The range of the item the grid stands on, stored at once as the grid's
// rows are; a new row is stored first, so that it has its number.
void TSetupFrm::RangeButtonClick() {
    if (!dxDBGrid2->postPending())
        return;
    DataSet& items = setup_.ADOQuery2;
    // Without an open, non-empty data set standing on a row there is no item to give a range.
    if (!items.isOpen() || items.isEmpty() || items.eof()) {
        MessageBox::show(QStringLiteral("系统提示"), QStringLiteral("请先选择奖项！"),
                         MessageBox::Icon::Information);
        return;
    }
    const int item = items.asInteger(QStringLiteral("RecNo"));
    Connection& connection = items.connection();
    // The dialog starts from the range stored for this RecNo and writes back only when accepted.
    TAwardRangeDlg dialog(connection, awardrange::read(connection, item), this);
    dialog.setWindowTitle(QStringLiteral("可抽范围：") +
                          items.asString(QStringLiteral("ItemName")));
    if (dialog.exec() == QDialog::Accepted)
        awardrange::write(connection, item, dialog.chosen());
}

void TSetupFrm::BitBtn15Click() {
    // The box goes before the reset, so its notice stands alone.
    if (Edit1->text() == settings_.PassWord) {
        gbPSW->hide();
        if (!dxDBGrid2->postPending())
            return;
    }
    // setup_ is handed the typed text in either case; on a match the pending prize row has been
    // stored first.
    setup_.confirmPassword(Edit1->text());
}

void TSetupFrm::BitBtn16Click() {
    gbPSW->hide();
}

void TSetupFrm::ActEditPWSExecute() {
    // The dialog closes as rejected with editPassword_ set.
    editPassword_ = true;
    done(Rejected);
}

void TSetupFrm::BitBtn2Click() {
    // While an import runs, Cancel only asks it to stop and the dialog stays open; Cancel after it
    // has ended closes.
    if (import_.running())
        import_.requestStop();
    else
        done(Rejected);
}

void TSetupFrm::done(int result) {
    // The window closes once the import it runs has ended.
    if (importing_) {
        closeAfterImport_ = true;
        // The latest result asked for is the one kept.
        closeResult_ = result;
        return;
    }
    // What is typed into a grid is stored, not dropped; a refused row keeps
    // the dialog open with the engine's message shown.
    bool stored = false;
    // The item grid is posted only if the employee grid was, and an exception thrown inside leaves
    // stored false, so either failure keeps the dialog open.
    runGuarded([&] { stored = dxDBGrid1->postPending() && dxDBGrid2->postPending(); });
    if (stored)
        QDialog::done(result);
}

} // namespace tombolix
