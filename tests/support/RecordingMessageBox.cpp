/*
 * Records every dialog the code under test opens and answers it from queued answers, so no window
 * appears.
 */
#include "support/RecordingMessageBox.h"

namespace tombolix::test {

std::shared_ptr<RecordingMessageBox> RecordingMessageBox::install() {
    auto presenter = std::make_shared<RecordingMessageBox>();
    MessageBox::setPresenter(presenter);
    return presenter;
}

MessageBox::Answer RecordingMessageBox::present(const QString& caption, const QString& text,
                                                MessageBox::Icon icon,
                                                MessageBox::Buttons buttons) {
    shown_.push_back({caption, text, icon, buttons});
    // Queued answers are used in order. With none left, a yes-no box gets Yes, one whose default
    // is No gets No, and any other box gets Ok.
    if (!answers_.empty()) {
        const auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    switch (buttons) {
    case MessageBox::Buttons::YesNo:
        return MessageBox::Answer::Yes;
    case MessageBox::Buttons::YesNoDefaultNo:
        return MessageBox::Answer::No;
    default:
        return MessageBox::Answer::Ok;
    }
}

std::optional<QString> RecordingMessageBox::askSecret(const QString& caption, const QString& text) {
    shown_.push_back({caption, text, MessageBox::Icon::Question, MessageBox::Buttons::OkCancel});
    if (secrets_.empty())
        return std::nullopt;
    const QString secret = secrets_.front();
    secrets_.pop_front();
    // A queued null string stands for the operator cancelling, as does an empty queue.
    if (secret.isNull())
        return std::nullopt;
    return secret;
}

} // namespace tombolix::test
