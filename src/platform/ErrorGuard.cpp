#include "platform/ErrorGuard.h"

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "store/FailureText.h"

#include <exception>

namespace tombolix {

namespace {
const QString kCaption = QStringLiteral("员工抽奖系统");
}

bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        MessageBox::show(kCaption, failureText(e), MessageBox::Icon::Critical);
    }
    return false;
}

} // namespace tombolix
