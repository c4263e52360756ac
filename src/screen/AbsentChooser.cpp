#include "screen/AbsentChooser.h"

#include "engine/DrawController.h"
#include "layout/NameMask.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "widgets/Colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>

namespace tombolix {

namespace {
const QString kCaption = QStringLiteral("选择缺席的中奖者（回车确定，Esc 取消）");
const QString kBoxCaption = QStringLiteral("系统提示");
} // namespace

AbsentChooser::AbsentChooser(QWidget* screen, QWidget* panel, DrawController& draw)
    : QFrame(screen), panel_(panel), draw_(draw) {
    setObjectName(QStringLiteral("AbsentChooser"));
    setAccessibleName(QStringLiteral("缺席补抽"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    caption = new QLabel(kCaption, this);
    caption->setObjectName(QStringLiteral("AbsentCaption"));
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("AbsentList"));
    list->setAccessibleName(kCaption);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* column = new QVBoxLayout(this);
    column->addWidget(caption);
    column->addWidget(list);
    // Keys pressed in any window come here while the list is open.
    qApp->installEventFilter(this);
    connect(list, &QListWidget::itemClicked, this, [this] { runGuarded([this] { choose(); }); });
    hide();
}

void AbsentChooser::open() {
    const DrawSnapshot now = draw_.snapshot();
    if (!now.mayMarkAbsent)
        return;
    list->clear();
    rows_.clear();
    const std::vector<ShownWinner>& winners = now.winners;
    for (size_t i = 0; i < winners.size(); ++i) {
        const ShownWinner& w = winners[i];
        if (w.absent)
            continue;
        list->addItem(QStringLiteral("%1　%2　%3")
                          .arg(shownNumber(w.number), shownName(w.name), w.department.trimmed()));
        rows_.push_back({i, w.number, w.company});
    }
    // Over the panel, and large enough to read where the panel is small; on
    // the operator's console, in its middle.
    const QSize least(360, 240);
    if (panel_->window() == window()) {
        const QRect over = panel_->geometry();
        setGeometry(QRect(over.topLeft(), over.size().expandedTo(least))
                        .intersected(parentWidget()->rect()));
    } else {
        const QRect home = parentWidget()->rect();
        QRect centred(QPoint(), (home.size() / 2).expandedTo(least).boundedTo(home.size()));
        centred.moveCenter(home.center());
        setGeometry(centred);
    }
    // Read from the hall as well: the rows as large as the panel allows,
    // a dozen of them in view.
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(std::clamp(height() / 12, 16, 40));
    list->setFont(font);
    font.setPixelSize(std::clamp(height() / 18, 14, 28));
    caption->setFont(font);
    show();
    raise();
    list->setCurrentRow(0);
    takeKeys();
}

bool AbsentChooser::seenByHall() const {
    return draw_.settings().MaskNames && panel_->window() == window();
}

QString AbsentChooser::shownName(const QString& name) const {
    return seenByHall() ? maskedName(name) : name.trimmed();
}

QString AbsentChooser::shownNumber(const QString& number) const {
    return seenByHall() ? maskedNumber(number) : number.trimmed();
}

void AbsentChooser::takeKeys() {
    list->setFocus();
    // Opened on the console from the draw screen, the console's window is
    // to have the keys; also where no window manager gives them.
    if (!window()->isActiveWindow())
        window()->activateWindow();
}

void AbsentChooser::dismiss() {
    hide();
    // Qt leaves the focus on a hidden control when nothing else takes it,
    // and the window gives it back there after a message box.
    for (QWidget* focus : {QApplication::focusWidget(), window()->focusWidget()})
        if (focus && (focus == this || isAncestorOf(focus)))
            focus->clearFocus();
}

bool AbsentChooser::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !isVisible())
        return false;
    if (watched != list) {
        // A key pressed while another window or control has the keys (the
        // draw screen, with the list open on the console) is the list's as
        // well: Esc closes the list there, rather than asking to quit behind
        // it. A box opened over the list keeps its own keys, and a key the
        // list let pass goes on to its parents as usual.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (forwarding_ || !widget || QApplication::focusWidget() == list || widget == this ||
            isAncestorOf(widget) || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget())
            return false;
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       ushort(key->count()));
        takeKeys();
        forwarding_ = true;
        const auto forwarded = qScopeGuard([this] { forwarding_ = false; });
        QCoreApplication::sendEvent(list, &copy);
        return true;
    }
    if (type == QEvent::ShortcutOverride) {
        // Every key is the list's while it is open: Enter must not start a
        // draw behind it, nor a function key open a dialog.
        event->accept();
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        runGuarded([this] { choose(); });
        return true;
    }
    return false;
}

void AbsentChooser::choose() {
    const int row = list->currentRow();
    dismiss();
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    const Row chosen = rows_[size_t(row)];
    const auto stillShown = [this, &chosen] {
        const DrawSnapshot now = draw_.snapshot();
        const std::vector<ShownWinner>& winners = now.winners;
        return now.mayMarkAbsent && chosen.index < winners.size() &&
               !winners[chosen.index].absent && winners[chosen.index].number == chosen.number &&
               winners[chosen.index].company == chosen.company;
    };
    // A draw started with the mouse while the list was open has other
    // winners.
    if (!stillShown())
        return;
    const ShownWinner w = draw_.snapshot().winners[chosen.index];
    // The box opens where the list stood, over the draw screen too.
    const QString name = shownName(w.name);
    const QString question =
        QStringLiteral("确认 %1（工号 %2）缺席，作废这次中奖并补抽一位？\n\n"
                       "确认后%1列入黑名单，不再参加本次活动以后的抽奖；"
                       "如需恢复，可在名单设置的黑名单中删除（Ctrl+X 开启名单后按 F2）。")
            .arg(name, shownNumber(w.number));
    if (MessageBox::show(kBoxCaption, question, MessageBox::Icon::Question,
                         MessageBox::Buttons::YesNoDefaultNo) != MessageBox::Answer::Yes)
        return;
    if (!stillShown())
        return;
    if (!draw_.markAbsent(chosen.index))
        MessageBox::show(kBoxCaption,
                         QStringLiteral("%1（工号 %2）已不在中奖名单中，没有作废。")
                             .arg(name, shownNumber(chosen.number)),
                         MessageBox::Icon::Information);
}

} // namespace tombolix
