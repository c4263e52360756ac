/*
 * Runs handlers inside a catch of std::exception and shows the translated failure in a critical
 * box; the translator is a function-local static that setFailureTranslator replaces.
 */
#include "platform/ErrorGuard.h"

#include "platform/Error.h"
#include "platform/MessageBox.h"

#include <utility>

namespace tombolix {

namespace {
const QString kCaption = QStringLiteral("员工抽奖系统");

FailureTranslator& translator() {
    static FailureTranslator translate = [](const std::exception& e) {
        // The program's own errors give their text; for any other exception, what() is read as
        // local 8-bit text.
        const auto* own = dynamic_cast<const Error*>(&e);
        return QStringLiteral("操作没有完成\n") +
               (own ? own->text() : QString::fromLocal8Bit(e.what()));
    };
    return translate;
}
} // namespace

void setFailureTranslator(FailureTranslator translate) {
    translator() = std::move(translate);
}

bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        MessageBox::show(kCaption, translator()(e), MessageBox::Icon::Critical);
    }
    return false;
}

} // namespace tombolix
