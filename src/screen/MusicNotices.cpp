#include "screen/MusicNotices.h"

#include "platform/MessageBox.h"

#include <QDir>
#include <QScopeGuard>

namespace tombolix {

MusicNotices::MusicNotices(std::function<bool()> busy, QObject* parent)
    : QObject(parent), busy_(std::move(busy)) {
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, &MusicNotices::tellWhenFree);
}

void MusicNotices::failed(const QString& path, const QString& reason) {
    // The same file named another way (F10 writes it with other separators
    // than the program's own folder gives) is still told once.
    tell(QDir::cleanPath(QDir::fromNativeSeparators(path)),
         QStringLiteral("背景音乐不能播放：%1\n原因：%2\n\n"
                        "抽奖照常进行，没有背景音乐。可在系统设置（F10）中另选背景音乐。")
             .arg(QDir::toNativeSeparators(path), reason));
}

void MusicNotices::chosenMissing(const QString& chosen, const QString& own) {
    tell(QStringLiteral("missing:") + chosen,
         QStringLiteral("找不到设置的背景音乐：%1\n现在播放程序自带的背景音乐：%2\n\n"
                        "可在系统设置（F10）中另选背景音乐。")
             .arg(QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(own)));
}

void MusicNotices::tell(const QString& key, const QString& text) {
    if (told_.contains(key))
        return;
    told_.insert(key);
    waiting_ << text;
    // Never from inside the player's signal: at the next turn of the loop.
    due_.start(0);
}

void MusicNotices::tellWhenFree() {
    // A notice found while a box stands open is taken by the loop below.
    if (telling_)
        return;
    if (busy_()) {
        due_.start(kRetryMs);
        return;
    }
    telling_ = true;
    const auto done = qScopeGuard([this] { telling_ = false; });
    while (!waiting_.isEmpty())
        MessageBox::show(QStringLiteral("系统提示"), waiting_.takeFirst(),
                         MessageBox::Icon::Warning);
}

} // namespace tombolix
