#include "console/ConsoleWindow.h"

#include "engine/DrawController.h"
#include "platform/Error.h"
#include "platform/Seams.h"
#include "screen/HeldKeys.h"
#include "store/EventGlance.h"
#include "store/JournalAnchor.h"
#include "widgets/ScreenWidgets.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tombolix {

namespace {
constexpr int kWinnersShown = 200;
constexpr int kJournalShown = 12;
// The copy of the draw screen: a few times a second while names roll, now
// and then while idle, where it changes only when the operator edits it.
constexpr int kRollingCopyMs = 250;
constexpr int kIdleCopyMs = 2000;
// Changes within this time are shown together.
constexpr int kRefreshMs = 100;
// The music's line follows its position by the second.
constexpr int kMusicLineMs = 1000;

QGroupBox* titled(const QString& caption, QWidget* contents) {
    auto* box = new QGroupBox(caption);
    box->setAccessibleName(caption);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(contents);
    return box;
}

QString minutes(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Where the background music stands, for the operator: whether the hall
// hears it, and how far it has played.
QString musicLine(const MediaStatus& music) {
    if (music.path.isEmpty())
        return QStringLiteral("背景音乐：关");
    const QString name = QFileInfo(music.path).fileName();
    switch (music.state) {
    case MediaStatus::State::Loading:
        return QStringLiteral("背景音乐：%1，正在打开").arg(name);
    case MediaStatus::State::Playing:
        return QStringLiteral("背景音乐：%1，正在播放 %2 / %3")
            .arg(name, minutes(music.positionMs), minutes(music.durationMs));
    case MediaStatus::State::Ended:
        return QStringLiteral("背景音乐：%1，已播完").arg(name);
    case MediaStatus::State::Failed:
        return QStringLiteral("背景音乐：%1，不能播放").arg(name);
    case MediaStatus::State::Silent:
        break;
    }
    return QStringLiteral("背景音乐：%1，已停止").arg(name);
}

QListWidget* listNamed(const QString& name) {
    auto* list = new QListWidget;
    list->setAccessibleName(name);
    list->setFocusPolicy(Qt::NoFocus);
    return list;
}
} // namespace

ConsoleWindow::ConsoleWindow(DrawController& draw, ConsoleLinks links,
                             const QString& startCheckLine, QWidget* parent)
    : QWidget(parent, Qt::Window), draw_(draw), links_(std::move(links)),
      startCheckLine_(startCheckLine) {
    setObjectName(QStringLiteral("Console"));
    setWindowTitle(QStringLiteral("抽奖控制台"));
    setAccessibleName(windowTitle());

    preview_ = new QLabel;
    preview_->setAccessibleName(QStringLiteral("抽奖屏幕画面"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(320, 180);
    preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    preview_->setStyleSheet(QStringLiteral("background: black;"));

    winners_ = new QTableWidget(0, 4);
    winners_->setAccessibleName(QStringLiteral("中奖者"));
    winners_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名"),
                                         QStringLiteral("部门"), QStringLiteral("奖项")});
    winners_->horizontalHeader()->setStretchLastSection(true);
    winners_->verticalHeader()->hide();
    winners_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    winners_->setSelectionMode(QAbstractItemView::NoSelection);
    winners_->setFocusPolicy(Qt::NoFocus);

    items_ = listNamed(QStringLiteral("待抽奖项"));
    journal_ = listNamed(QStringLiteral("最近日志"));
    fingerprint_ = new QLabel;
    fingerprint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* journalBox = new QWidget;
    auto* journalLayout = new QVBoxLayout(journalBox);
    journalLayout->setContentsMargins(0, 0, 0, 0);
    journalLayout->addWidget(journal_);
    journalLayout->addWidget(fingerprint_);

    auto* grid = new QGridLayout(this);
    grid->addWidget(buildItemBox(), 0, 0);
    grid->addWidget(titled(QStringLiteral("抽奖屏幕"), buildPreview()), 1, 0);
    grid->addWidget(titled(QStringLiteral("中奖者（最新在前）"), winners_), 0, 1, 2, 1);
    grid->addWidget(titled(QStringLiteral("待抽奖项"), items_), 2, 0);
    grid->addWidget(titled(QStringLiteral("最近日志"), journalBox), 2, 1);
    grid->addWidget(buildButtons(), 3, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(2, 1);

    // The draw screen's commands with their keys, so a key pressed here does
    // what it does there; held keys count once here too.
    addActions(links_.keys);
    ignoreHeldKeys(this);

    connect(&draw_, &DrawController::itemChanged, this, &ConsoleWindow::itemSoon);
    connect(&draw_, &DrawController::winnerAdded, this, [this](const DrawnWinner& w) {
        addWinner(w.number, w.name, w.department, w.itemName);
    });
    connect(&draw_, &DrawController::phaseChanged, this, &ConsoleWindow::phaseChanged);
    // Whoever changed the event, the console shows what it holds now.
    connect(&draw_, &DrawController::eventChanged, this, &ConsoleWindow::eventSoon);
    connect(&draw_, &DrawController::paintNow, this, &ConsoleWindow::copySoon);
    connect(&draw_, &DrawController::statusLineChanged, this, &ConsoleWindow::copySoon);

    rollingCopies_.setInterval(kRollingCopyMs);
    connect(&rollingCopies_, &QTimer::timeout, this, &ConsoleWindow::copyScreen);
    idleCopies_.setInterval(kIdleCopyMs);
    connect(&idleCopies_, &QTimer::timeout, this, &ConsoleWindow::copyScreen);
    musicLine_.setInterval(kMusicLineMs);
    connect(&musicLine_, &QTimer::timeout, this, &ConsoleWindow::showMusic);
    nextCopy_.setSingleShot(true);
    nextCopy_.setInterval(100);
    connect(&nextCopy_, &QTimer::timeout, this, &ConsoleWindow::copyScreen);
    nextRefresh_.setSingleShot(true);
    nextRefresh_.setInterval(kRefreshMs);
    connect(&nextRefresh_, &QTimer::timeout, this, &ConsoleWindow::refresh);
}

QWidget* ConsoleWindow::buildItemBox() {
    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);
    QFont large = font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    for (QLabel** label : {&item_, &prize_, &places_, &mayWin_}) {
        *label = new QLabel;
        (*label)->setFont(large);
        (*label)->setTextFormat(Qt::PlainText);
        layout->addWidget(*label);
    }
    music_ = new QLabel;
    music_->setTextFormat(Qt::PlainText);
    layout->addWidget(music_);
    return titled(QStringLiteral("本轮抽奖"), contents);
}

QPushButton* ConsoleWindow::addButton(QLayout* row, const QString& text, QAction* follows) {
    auto* button = new QPushButton(text);
    button->setAccessibleName(text);
    // The keys stay with the draw's commands, never with a button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(48);
    row->addWidget(button);
    if (follows) {
        connect(button, &QPushButton::clicked, follows, &QAction::trigger);
        // Usable when its command is: not while names roll.
        connect(follows, &QAction::changed, button,
                [button, follows] { button->setEnabled(follows->isEnabled()); });
        button->setEnabled(follows->isEnabled());
    }
    return button;
}

// The copy of the draw screen, and under it the winner panel's pages: held,
// back and on, the hold's button telling what a press does next.
QWidget* ConsoleWindow::buildPreview() {
    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(preview_, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch();
    addButton(row, links_.pagePrev->text(), links_.pagePrev);
    QPushButton* hold = addButton(row, links_.pageHold->text(), links_.pageHold);
    connect(links_.pageHold, &QAction::changed, hold, [this, hold] {
        hold->setText(links_.pageHold->text());
        hold->setAccessibleName(hold->text());
    });
    addButton(row, links_.pageNext->text(), links_.pageNext);
    row->addStretch();
    return contents;
}

QWidget* ConsoleWindow::buildButtons() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Start and exit call their handlers, as the draw screen's pictures do:
    // they stop a running draw while the commands are disabled.
    connect(addButton(row, QStringLiteral("开始/停止 (Enter)"), nullptr), &QPushButton::clicked,
            &draw_, &DrawController::start);
    addButton(row, QStringLiteral("当前奖项 (F9)"), links_.currentItem);
    addButton(row, QStringLiteral("设置奖项 (F8)"), links_.newItem);
    addButton(row, QStringLiteral("获奖名单 (F11)"), links_.winners);
    addButton(row, QStringLiteral("系统设置 (F10)"), links_.setup);
    addButton(row, QStringLiteral("黑白名单 (F2)"), links_.lists);
    connect(addButton(row, QStringLiteral("退出 (Esc)"), nullptr), &QPushButton::clicked, &draw_,
            &DrawController::close);
    return bar;
}

void ConsoleWindow::closeWithProgram() {
    programEnds_ = true;
    close();
}

void ConsoleWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown afresh with the window, whatever changed while it was hidden.
    nextRefresh_.stop();
    itemDue_ = eventDue_ = false;
    showItem(draw_.snapshot());
    readEvent();
    phaseChanged(draw_.phase());
    copySoon();
    showMusic();
    musicLine_.start();
}

void ConsoleWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    rollingCopies_.stop();
    idleCopies_.stop();
    nextCopy_.stop();
    musicLine_.stop();
    nextRefresh_.stop();
}

void ConsoleWindow::closeEvent(QCloseEvent* event) {
    if (programEnds_) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    draw_.close();
}

void ConsoleWindow::showItem(const DrawSnapshot& draw) {
    // Absent winners' places wait for the next start, whatever item is
    // current: that is the round the next Enter draws.
    const Redraw& redraw = draw.redraw;
    if (redraw.pending() && !redraw.running) {
        item_->setText(QStringLiteral("当前奖项：%1（补抽）").arg(redraw.itemName));
        prize_->setText(QStringLiteral("奖品：%1").arg(redraw.prize));
        places_->setText(QStringLiteral("名额：补抽 %1 位").arg(redraw.places));
    } else if (draw.item <= 0) {
        item_->setText(QStringLiteral("当前奖项：（没有）"));
        prize_->setText(QStringLiteral("奖品："));
        places_->setText(QStringLiteral("名额："));
    } else {
        item_->setText(QStringLiteral("当前奖项：%1").arg(draw.itemName));
        prize_->setText(QStringLiteral("奖品：%1").arg(draw.prize));
        places_->setText(QStringLiteral("名额：共 %1，已抽 %2，还剩 %3")
                             .arg(draw.total)
                             .arg(draw.drawn)
                             .arg(draw.left()));
    }
    // Counted as the draw counts: the pool under the item's range, and its
    // white-list designations who may still win.
    mayWin_->setText(QStringLiteral("可中奖人数：%1").arg(draw_.mayWinCount(draw.nextItem())));
    for (QLabel* label : {item_, prize_, places_, mayWin_})
        label->setAccessibleName(label->text());
}

void ConsoleWindow::showMusic() {
    const QString line = musicLine(links_.music->status());
    if (music_->text() == line)
        return;
    music_->setText(line);
    music_->setAccessibleName(line);
}

void ConsoleWindow::readEvent() {
    Connection& connection = draw_.connection();
    if (!connection.isOpen())
        return;
    if (draw_.isDrawing()) {
        readJournal(connection);
        return;
    }
    // What cannot be read now is said in the journal's list rather than in a
    // box at every draw's end; the draw and its own messages go on.
    QString failure;
    try {
        winners_->setRowCount(0);
        // Read oldest first, each added on top.
        const std::vector<glance::Winner> winners =
            glance::recentWinners(connection, kWinnersShown);
        for (auto it = winners.rbegin(); it != winners.rend(); ++it) {
            addWinner(it->number, it->name, it->department, it->item);
        }
        items_->clear();
        for (const glance::Item& item : glance::openItems(connection))
            items_->addItem(QStringLiteral("%1  %2  （%3/%4）")
                                .arg(item.name, item.prize)
                                .arg(item.drawn)
                                .arg(item.total));
    } catch (const Error& e) {
        failure = QStringLiteral("读取活动数据失败：") + e.text();
    }
    readJournal(connection);
    if (!failure.isEmpty()) {
        journal_->clear();
        journal_->addItem(failure);
    }
}

void ConsoleWindow::readJournal(Connection& connection) {
    QString fingerprint;
    try {
        journal_->clear();
        for (const glance::Entry& entry : glance::journalTail(connection, kJournalShown))
            journal_->addItem(entry.at.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')) +
                              QStringLiteral("  ") + entry.text);
        // As the draw screen shows it, from the journal's last entry.
        fingerprint = journal::fingerprintText(journal::currentFingerprint(connection));
    } catch (const Error& e) {
        journal_->clear();
        journal_->addItem(QStringLiteral("读取活动数据失败：") + e.text());
    }
    // What the start's check of the record found stands under it.
    fingerprint_->setText(
        (fingerprint.isEmpty() ? QStringLiteral("日志指纹：（无）") : fingerprint) +
        (startCheckLine_.isEmpty() ? QString() : QStringLiteral("\n") + startCheckLine_));
    fingerprint_->setAccessibleName(fingerprint_->text());
}

void ConsoleWindow::itemSoon() {
    itemDue_ = true;
    if (isVisible() && !nextRefresh_.isActive())
        nextRefresh_.start();
}

void ConsoleWindow::eventSoon() {
    eventDue_ = true;
    if (isVisible() && !nextRefresh_.isActive())
        nextRefresh_.start();
}

void ConsoleWindow::refresh() {
    // The round follows a change of the event too: an item changed in a
    // dialog, an absence's places after the draw.
    if (itemDue_ || (eventDue_ && !draw_.isDrawing()))
        showItem(draw_.snapshot());
    if (eventDue_) {
        readEvent();
        copySoon();
    }
    itemDue_ = eventDue_ = false;
}

void ConsoleWindow::addWinner(const QString& number, const QString& name, const QString& department,
                              const QString& item) {
    winners_->insertRow(0);
    int column = 0;
    for (const QString& text : {number, name, department, item})
        winners_->setItem(0, column++, new QTableWidgetItem(text));
    if (winners_->rowCount() > kWinnersShown)
        winners_->removeRow(winners_->rowCount() - 1);
}

void ConsoleWindow::phaseChanged(DrawPhase phase) {
    if (!isVisible())
        return;
    // The event as the draw left it follows with eventChanged.
    if (phase == DrawPhase::Idle) {
        rollingCopies_.stop();
        idleCopies_.start();
        copySoon();
    } else {
        idleCopies_.stop();
        rollingCopies_.start();
    }
}

void ConsoleWindow::copySoon() {
    if (isVisible() && !nextCopy_.isActive())
        nextCopy_.start();
}

void ConsoleWindow::hallChanged() {
    copySoon();
}

void ConsoleWindow::copyScreen() {
    if (!isVisible())
        return;
    const QPixmap copy = links_.hallPicture(preview_->contentsRect().size());
    if (!copy.isNull())
        preview_->setPixmap(copy);
}

} // namespace tombolix
