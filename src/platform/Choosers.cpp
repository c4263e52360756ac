/*
 * Each static chooser call forwards to one process-wide presenter. By default that presenter
 * answers every call with nothing, as if the operator cancelled. A window, or a test, installs its
 * own presenter with setPresenter and gets the previous one back, so it can restore it afterwards.
 * qtNameFilters turns the forms' pipe-separated filters into the strings a Qt file dialog takes.
 */
#include "platform/Choosers.h"

#include <QStringList>

namespace tombolix {

namespace {
// Without a window every chooser is cancelled.
class CancellingPresenter : public Choosers::Presenter {
public:
    std::optional<Choosers::FileChoice> openFile(const Choosers::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<Choosers::FileChoice> openPicture(const Choosers::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<Choosers::FileChoice> saveFile(const Choosers::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<Choosers::FontChoice> chooseFont(const Choosers::FontChoice&) override {
        return std::nullopt;
    }
};

// A function-local static, so the default presenter is created on first use rather than at program
// start-up.
std::shared_ptr<Choosers::Presenter>& current() {
    static std::shared_ptr<Choosers::Presenter> presenter = std::make_shared<CancellingPresenter>();
    return presenter;
}
} // namespace

std::optional<Choosers::FileChoice> Choosers::openFile(const FileRequest& request) {
    return current()->openFile(request);
}

std::optional<Choosers::FileChoice> Choosers::openPicture(const FileRequest& request) {
    return current()->openPicture(request);
}

std::optional<Choosers::FileChoice> Choosers::saveFile(const FileRequest& request) {
    return current()->saveFile(request);
}

std::optional<Choosers::FontChoice> Choosers::chooseFont(const FontChoice& initial) {
    return current()->chooseFont(initial);
}

// The previous presenter is copied before the swap, so the caller can restore it. An empty pointer
// is replaced by a cancelling presenter, so current() never holds null.
std::shared_ptr<Choosers::Presenter> Choosers::setPresenter(std::shared_ptr<Presenter> presenter) {
    auto previous = current();
    current() = presenter ? std::move(presenter) : std::make_shared<CancellingPresenter>();
    return previous;
}

// Pairs are read name-first. For "MP3|*.mp3;*.mp2|WMA|*.wma" this gives "MP3 (*.mp3 *.mp2)" and
// "WMA (*.wma)". A trailing name without patterns fails the i + 1 test and is dropped.
QStringList Choosers::qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

} // namespace tombolix
