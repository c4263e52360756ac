/*
 * Builds the draw screen's window and wires its parts together. The constructor makes the
 * frameless window, then builds the widgets, the keyboard commands and the following of the draw,
 * in that order, takes the size of its screen, starts watching the screens, and last opens the
 * event through FormCreate. buildComponents creates the labels, the winner area, the six button
 * pictures, the hidden edit panels and the helpers that rely on them; buildCommands binds the
 * shortcuts to their handlers. showOnScreen moves the window to the chosen screen and shows it
 * full screen.
 */
#include "screen/StartFrm.h"

#include "layout/ScreenLayout.h"
#include "platform/ErrorGuard.h"
#include "platform/StartSteps.h"
#include "screen/AbsentChooser.h"
#include "screen/EditPanels.h"
#include "screen/FingerprintElement.h"
#include "screen/HeldKeys.h"
#include "screen/MusicNotices.h"
#include "screen/PasswordBox.h"
#include "screen/ScreenChoice.h"
#include "screen/ScreenPictures.h"
#include "screen/WinnerPanelPages.h"
#include "widgets/Colors.h"
#include "widgets/ScreenWidgets.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

namespace tombolix {

namespace {
const QString kTitle = QStringLiteral("员工抽奖系统");
// Font of the fixed labels; the winner panel's labels take theirs from the AdFont settings
// instead.
const QString kDesignFont = QStringLiteral("微软雅黑");

// The lettering serves as both tooltip and accessible name, since the pictures show no text of
// their own.
struct ButtonPicture {
    const char* resource;
    const char* lettering;
};
// The order is fixed: entry i sets the i-th picture's place in the bar, and the connections below
// tie index 0 to start and index 5 to exit.
const ButtonPicture kButtons[6] = {
    {":/buttons/btn_start.png", "开始"},       {":/buttons/btn_setup.png", "系统设置"},
    {":/buttons/btn_items.png", "设置奖项"},   {":/buttons/btn_current.png", "当前奖项"},
    {":/buttons/btn_winners.png", "获奖名单"}, {":/buttons/btn_exit.png", "退出系统"},
};
} // namespace

TStartFrm::TStartFrm(DrawController& draw, StartFrmServices services, QWidget* parent)
    : QWidget(parent), settings(draw.settings()), draw_(draw), services_(services),
      commands_(std::make_unique<ScreenCommands>(*this, draw, *services.music, *services.events)) {
    // A notice waits for the draw screen too: a box before it would keep the
    // screen from showing until answered.
    musicNotices_ = new MusicNotices(
        [this] { return !isVisible() || draw_.isDrawing() || draw_.isRefreshing(); }, this);
    // Registered only once musicNotices_ exists, because the callback reaches it; the destructor
    // removes it again.
    services_.music->onFailure([this](const QString& path, const QString& reason) {
        musicNotices_->failed(path, reason);
    });

    setObjectName(QStringLiteral("StartFrm"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromSetting(1910490));
    setPalette(pal);
    setAutoFillBackground(true);
    // buildComponents must run before buildCommands, which connects to winnerPages_; FormCreate
    // comes last, so the event opens only once every widget, command and the screen watcher exist.
    buildComponents();
    buildCommands();
    followDraw();
    ignoreHeldKeys(this);
    FormResize();
    // Made after the widgets; showOnScreen and followScreens depend on it.
    screens_ = new ScreenChoice(settings, this);
    connect(screens_, &ScreenChoice::screensChanged, this, &TStartFrm::followScreens);
    FormCreate();
}

TStartFrm::~TStartFrm() {
    // A player given by the caller may outlive the window.
    services_.music->onFailure({});
}

void TStartFrm::buildComponents() {
    RzBackground1 = new StretchedBackground(this);

    // Every fixed label starts at x 0 and its design top, gets its font before its text, and lets
    // clicks through its translucent background.
    auto makeLabel = [this](const char* name, const QString& text, int color, int size, int top,
                            Qt::Alignment align) {
        auto* label = new ClickLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(align);
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TranslucentBackground);
        applyFont(label, kDesignFont, color, size);
        label->move(0, top);
        label->setTextSized(text);
        return label;
    };
    Titles = makeLabel("Titles", QStringLiteral("Titles"), int(0xFF000005), 25, 0,
                       Qt::AlignHCenter | Qt::AlignTop);
    EmpName = makeLabel("EmpName", QStringLiteral("本次中奖者是:......"), 255, 28, 451,
                        Qt::AlignHCenter | Qt::AlignTop);
    descs = makeLabel("descs", QStringLiteral("本次是第几轮抽奖,正在抽取第几位......"), 255, 18,
                      383, Qt::AlignHCenter | Qt::AlignTop);
    number1 = makeLabel("number1", QStringLiteral("0"), 15780518, 60, 529, Qt::AlignCenter);

    RzPanel1 = new ClickFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setStyleSheet(QStringLiteral("#RzPanel1 { border: 1px solid rgb(128, 128, 128); "
                                           "background: transparent; }"));
    RzPanel1->setGeometry(56, 56, 489, 313);
    RzPanel1->setAccessibleName(QStringLiteral("中奖区"));
    connect(RzPanel1, &ClickFrame::doubleClicked, this, &TStartFrm::RzPanel1DblClick);
    // The lambda reads the AdFont settings each time it runs, so a changed font reaches labels
    // laid out afterwards.
    winnerPages_ = new WinnerPanelPages(RzPanel1, [this](QWidget* label) {
        applyFont(label, settings.AdFontName2, settings.AdFontColor2, settings.AdFontSize2);
    });
    // pictures is created further down; this callback dereferences it only when a label is placed,
    // so no placing may happen before that point.
    winnerPages_->setOnPlaced([this](ClickLabel* label) { pictures->placePanelCard(label); });

    rpbuttom = new ClickFrame(this);
    rpbuttom->setObjectName(QStringLiteral("rpbuttom"));
    rpbuttom->setAttribute(Qt::WA_TranslucentBackground);
    rpbuttom->setGeometry(168, 584, 833, 65);
    rpbuttom->setAccessibleName(QStringLiteral("按钮栏"));
    // Six pictures 136 px apart: the last starts at x 693 and ends at 798, inside the 833-wide
    // bar.
    for (int i = 0; i < 6; ++i) {
        auto* picture = new ClickLabel(rpbuttom);
        picture->setObjectName(QStringLiteral("Image%1").arg(i + 2));
        picture->setGeometry(13 + 136 * i, 8, 105, 41);
        picture->setPixmap(QPixmap(QString::fromLatin1(kButtons[i].resource)));
        picture->setScaledContents(true);
        picture->setToolTip(QString::fromUtf8(kButtons[i].lettering));
        picture->setAccessibleName(QString::fromUtf8(kButtons[i].lettering));
        picture->setCursor(Qt::PointingHandCursor);
        buttonPictures[size_t(i)] = picture;
    }
    // A click on a picture calls the handler itself, so it works while its
    // command is disabled: this is how the mouse stops a running draw.
    connect(buttonPictures[0], &ClickLabel::clicked, this, &TStartFrm::ActStartExecute);
    connect(buttonPictures[1], &ClickLabel::clicked, this, &TStartFrm::ActSetupExecute);
    connect(buttonPictures[2], &ClickLabel::clicked, this, &TStartFrm::ActSetItemExecute);
    connect(buttonPictures[3], &ClickLabel::clicked, this, &TStartFrm::ActSetCurrItemExecute);
    connect(buttonPictures[4], &ClickLabel::clicked, this, &TStartFrm::ActListExecute);
    connect(buttonPictures[5], &ClickLabel::clicked, this, &TStartFrm::ActCloseExecute);

    // The panels start hidden at a fixed size; their object names are set before installEditPanels
    // receives the whole screen.
    gbTiltl = addHiddenPanel(QStringLiteral("修改标题"), 625, 153);
    gbEmp = addHiddenPanel(QStringLiteral("修改滚动名称显示"), 625, 113);
    gbNo = addHiddenPanel(QStringLiteral("修改滚动号码显示"), 625, 177);
    gbArad = addHiddenPanel(QStringLiteral("修改奖品显示"), 625, 113);
    gbButton = addHiddenPanel(QStringLiteral("修改按钮显示"), 321, 89);
    gbPSW = addHiddenPanel(QString(), 337, 105);
    gbShow = addHiddenPanel(QStringLiteral("修改中奖区显示"), 625, 177);
    gbTiltl->setObjectName(QStringLiteral("gbTiltl"));
    gbEmp->setObjectName(QStringLiteral("gbEmp"));
    gbNo->setObjectName(QStringLiteral("gbNo"));
    gbArad->setObjectName(QStringLiteral("gbArad"));
    gbButton->setObjectName(QStringLiteral("gbButton"));
    gbPSW->setObjectName(QStringLiteral("gbPSW"));
    gbShow->setObjectName(QStringLiteral("gbShow"));
    installEditPanels(*this);
    fingerprint_ = new FingerprintElement(*this);
    lblFingerprint = fingerprint_->label();
    gbFingerprint = fingerprint_->panel();
    // Created before gbPhoto and gbPrize and before installPictureEditPanels, which takes the
    // elements through screen.pictures->photo() and prize().
    pictures = new ScreenPictures(*this, draw_);
    gbPhoto = addHiddenPanel(QStringLiteral("修改照片显示"), 625, 113);
    gbPrize = addHiddenPanel(QStringLiteral("修改奖品图片显示"), 625, 113);
    gbPhoto->setObjectName(QStringLiteral("gbPhoto"));
    gbPrize->setObjectName(QStringLiteral("gbPrize"));
    installPictureEditPanels(*this);
    // Made after gbPSW exists; a right password leads on to the white and black lists dialog.
    passwordBox = new PasswordBox(gbPSW, settings, [this] { commands_->openBlankLists(); });
    absentChooser = new AbsentChooser(this, RzPanel1, draw_);
}

// A flat group box with its own filled background and a 16-pixel font, hidden until an edit opens
// it.
QGroupBox* TStartFrm::addHiddenPanel(const QString& caption, int width, int height) {
    auto* panel = new QGroupBox(caption, this);
    panel->setFlat(true);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    panel->setPalette(pal);
    QFont font(QStringLiteral("华文细黑"));
    font.setPixelSize(16);
    panel->setFont(font);
    panel->resize(width, height);
    panel->hide();
    return panel;
}

// WindowShortcut makes the keys work wherever focus is in this window; a null handler leaves the
// action unconnected for the caller to wire itself.
QAction* TStartFrm::addCommand(const QString& caption, const QList<QKeySequence>& keys,
                               void (TStartFrm::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

void TStartFrm::buildCommands() {
    ActClose = addCommand(QString(), {QKeySequence(Qt::Key_Escape)}, &TStartFrm::ActCloseExecute);
    ActStart = addCommand(
        QString(),
        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)},
        &TStartFrm::ActStartExecute);
    ActSetItem = addCommand(QStringLiteral("设置奖项"), {QKeySequence(Qt::Key_F8)},
                            &TStartFrm::ActSetItemExecute);
    ActSetCurrItem = addCommand(QStringLiteral("设置当前奖项"), {QKeySequence(Qt::Key_F9)},
                                &TStartFrm::ActSetCurrItemExecute);
    ActSetup = addCommand(QStringLiteral("系统设置"), {QKeySequence(Qt::Key_F10)},
                          &TStartFrm::ActSetupExecute);
    ActList = addCommand(QStringLiteral("中奖名单"), {QKeySequence(Qt::Key_F11)},
                         &TStartFrm::ActListExecute);
    ActSetBlank = addCommand(QStringLiteral("黑名单"), {QKeySequence(Qt::Key_F2)},
                             &TStartFrm::ActSetBlankExecute);
    ActBlankOn = addCommand(QStringLiteral("开启白名单"), {QKeySequence(Qt::CTRL | Qt::Key_X)},
                            &TStartFrm::ActBlankOnExecute);
    ActBlankOFF = addCommand(QStringLiteral("关闭白名单"), {QKeySequence(Qt::CTRL | Qt::Key_Z)},
                             &TStartFrm::ActBlankOFFExecute);
    ActEditPWS = addCommand(QStringLiteral("修改密码"), {}, &TStartFrm::ActEditPWSExecute);
    ActNextScreen = addCommand(QStringLiteral("下一个屏幕"), {QKeySequence(Qt::Key_F12)},
                               &TStartFrm::ActNextScreenExecute);
    // Six keys share one handler, so any of them gives the same remote command.
    ActRemote = addCommand(QString(),
                           {QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_PageUp),
                            QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Left),
                            QKeySequence(Qt::Key_Period), QKeySequence(Qt::Key_B)},
                           &TStartFrm::ActRemoteExecute);
    ActAbsent = addCommand(QStringLiteral("缺席补抽"), {QKeySequence(Qt::Key_Delete)},
                           &TStartFrm::ActAbsentExecute);
    // These three are wired straight to the winner panel's pages rather than to handlers of this
    // window.
    ActPagePrev = addCommand(QStringLiteral("上一页"), {}, nullptr);
    ActPageHold = addCommand(QStringLiteral("暂停翻页"), {}, nullptr);
    ActPageNext = addCommand(QStringLiteral("下一页"), {}, nullptr);
    connect(ActPagePrev, &QAction::triggered, winnerPages_, &WinnerPanelPages::previousPage);
    connect(ActPageNext, &QAction::triggered, winnerPages_, &WinnerPanelPages::nextPage);
    // Hold toggles: each trigger flips the panel's held state, and followPaging renames the action
    // to match.
    connect(ActPageHold, &QAction::triggered, winnerPages_,
            [this] { winnerPages_->setHeld(!winnerPages_->held()); });
    connect(winnerPages_, &WinnerPanelPages::pagingChanged, this, &TStartFrm::followPaging);
    // Called once here, so the page actions start in the right state before any pagingChanged
    // arrives.
    followPaging();
}

void TStartFrm::followPaging() {
    // Paging makes sense only with more than one page: with one page all three actions are
    // disabled, with two they are enabled.
    const bool paged = winnerPages_->plan().pages > 1;
    for (QAction* action : {ActPagePrev, ActPageHold, ActPageNext})
        action->setEnabled(paged);
    ActPageHold->setText(winnerPages_->held() ? QStringLiteral("继续翻页")
                                              : QStringLiteral("暂停翻页"));
}

void TStartFrm::applyFont(QWidget* widget, const QString& name, int color, int size) {
    QFont font(name);
    // The size setting goes through screenPoints, so the same setting gives a size that suits the
    // screen in use.
    font.setPointSizeF(screenPoints(size));
    font.setBold(true);
    widget->setFont(font);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colorFromSetting(color));
    widget->setPalette(pal);
}

void TStartFrm::FormCreate() {
    // Music is switched back on with every start, whatever was stored.
    settings.MusicOff = false;
    // If openEvent throws, RefreshScreen is skipped and runGuarded handles the error instead of
    // letting it leave the constructor.
    runGuarded([this] {
        startsteps::done("window made");
        draw_.openEvent();
        startsteps::done("event file opened");
        RefreshScreen();
    });
}

void TStartFrm::FormResize() {
    // Before the window has a screen, the primary one is used; with no screen at all ScreenWidth
    // and ScreenHeight keep their earlier values.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        ScreenWidth = s->geometry().width();
        ScreenHeight = s->geometry().height();
    }
}

void TStartFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The background is stretched to the whole window on every resize, and the screen size is read
    // anew.
    RzBackground1->setGeometry(rect());
    FormResize();
}

void TStartFrm::showOnScreen() {
    moveToScreen(screens_->chosen());
    showFullScreen();
    raise();
    activateWindow();
    // Emitted only after the window is full screen on its new screen, so listeners see the final
    // size.
    Q_EMIT screenFollowed();
}

} // namespace tombolix
