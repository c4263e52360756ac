#pragma once

#include "platform/MessageBox.h"

#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace tombolix::test {

// Records every message box and answers from a script (by default as Enter
// would: Ok, Yes, or No where No is the default button);
// installed for the lifetime of the object.
class RecordingMessageBox : public MessageBox::Presenter {
public:
    struct Shown {
        QString caption;
        QString text;
        MessageBox::Icon icon;
        MessageBox::Buttons buttons;
    };

    static std::shared_ptr<RecordingMessageBox> install();

    MessageBox::Answer present(const QString& caption, const QString& text, MessageBox::Icon icon,
                               MessageBox::Buttons buttons) override;
    // Recorded as a box of its own (buttons OkCancel); cancelled when no
    // secret is scripted.
    std::optional<QString> askSecret(const QString& caption, const QString& text) override;

    void answerNext(MessageBox::Answer answer) { answers_.push_back(answer); }
    // The next secret asked for; a null QString cancels.
    void typeNext(const QString& secret) { secrets_.push_back(secret); }
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    std::deque<MessageBox::Answer> answers_;
    std::deque<QString> secrets_;
};

} // namespace tombolix::test
