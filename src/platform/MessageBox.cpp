/*
 * Routes every box and secret question to one shared presenter kept in a function-local static;
 * until setPresenter installs another, a console presenter prints caption and text to standard
 * error and answers without asking.
 */
#include "platform/MessageBox.h"

#include <cstdio>

namespace tombolix {

namespace {
// Without a window (the command-line tool), a message goes to standard error
// and the question takes its safe answer.
class ConsolePresenter : public MessageBox::Presenter {
public:
    MessageBox::Answer present(const QString& caption, const QString& text, MessageBox::Icon,
                               MessageBox::Buttons buttons) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        switch (buttons) {
        case MessageBox::Buttons::Ok:
            return MessageBox::Answer::Ok;
        // Both yes/no kinds answer No, so a console run never agrees to a question.
        case MessageBox::Buttons::YesNo:
        case MessageBox::Buttons::YesNoDefaultNo:
            return MessageBox::Answer::No;
        case MessageBox::Buttons::OkCancel:
            return MessageBox::Answer::Cancel;
        }
        // Reached only for a Buttons value outside the enum.
        return MessageBox::Answer::Cancel;
    }
};

std::shared_ptr<MessageBox::Presenter>& current() {
    static std::shared_ptr<MessageBox::Presenter> presenter = std::make_shared<ConsolePresenter>();
    return presenter;
}
} // namespace

MessageBox::Answer MessageBox::show(const QString& caption, const QString& text, Icon icon,
                                    Buttons buttons) {
    return current()->present(caption, text, icon, buttons);
}

std::optional<QString> MessageBox::askSecret(const QString& caption, const QString& text) {
    return current()->askSecret(caption, text);
}

std::shared_ptr<MessageBox::Presenter>
MessageBox::setPresenter(std::shared_ptr<Presenter> presenter) {
    // Taken before the replacement, so the caller can put it back later.
    auto previous = current();
    // A null presenter brings back the console one, so current() is never null.
    current() = presenter ? std::move(presenter) : std::make_shared<ConsolePresenter>();
    return previous;
}

} // namespace tombolix
