#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace tombolix {

// The general error handler: every event handler runs through it. An error
// shows what failed, in Chinese, in a message box and ends the operation
// there; nothing crosses the event loop. Returns false when the handler
// failed.
bool runGuarded(const std::function<void()>& handler);

// What the operator reads of a failure. The program hands over the store's
// translator, which names the event file's causes; until then a failure
// shows as "操作没有完成" and the engine's own text.
using FailureTranslator = std::function<QString(const std::exception&)>;
void setFailureTranslator(FailureTranslator translator);

} // namespace tombolix
