#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace tombolix {

// Every message box and question of the program goes through this facade, so
// a test can record what was asked and set the next answer.
class MessageBox {
public:
    enum class Icon { Information, Warning, Question, Critical };
    // YesNoDefaultNo: a question whose safe answer is No, which Enter takes.
    enum class Buttons { Ok, YesNo, OkCancel, YesNoDefaultNo };
    enum class Answer { Ok, Cancel, Yes, No };

    // What actually shows the box: the program's is a QMessageBox, a test's
    // records the call and returns a scripted answer.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual Answer present(const QString& caption, const QString& text, Icon icon,
                               Buttons buttons) = 0;
        // A secret typed into a box that hides it; nothing when cancelled.
        // Without a window there is no one to type it: cancelled.
        virtual std::optional<QString> askSecret(const QString& caption, const QString& text) {
            (void)caption;
            (void)text;
            return std::nullopt;
        }
    };

    static Answer show(const QString& caption, const QString& text, Icon icon,
                       Buttons buttons = Buttons::Ok);
    static std::optional<QString> askSecret(const QString& caption, const QString& text);
    // Returns the presenter it replaces.
    static std::shared_ptr<Presenter> setPresenter(std::shared_ptr<Presenter> presenter);
};

} // namespace tombolix
