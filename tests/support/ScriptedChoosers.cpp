#include "support/ScriptedChoosers.h"

namespace tombolix::test {

std::shared_ptr<ScriptedChoosers> ScriptedChoosers::install() {
    auto presenter = std::make_shared<ScriptedChoosers>();
    Choosers::setPresenter(presenter);
    return presenter;
}

std::optional<Choosers::FileChoice>
ScriptedChoosers::nextFile(Kind kind, const Choosers::FileRequest& request) {
    // The request is recorded before the queue is checked, so an unscripted or cancelled chooser
    // still appears in asked().
    asked_.push_back({kind, request});
    if (files_.empty())
        return std::nullopt;
    const Answer<Choosers::FileChoice> answer = files_.front();
    files_.pop_front();
    // A cancelNextFile entry is used up here and cancels, just as an empty queue does.
    if (!answer.chosen)
        return std::nullopt;
    return answer.value;
}

std::optional<Choosers::FileChoice>
ScriptedChoosers::openFile(const Choosers::FileRequest& request) {
    return nextFile(Kind::OpenFile, request);
}

std::optional<Choosers::FileChoice>
ScriptedChoosers::openPicture(const Choosers::FileRequest& request) {
    return nextFile(Kind::OpenPicture, request);
}

std::optional<Choosers::FileChoice>
ScriptedChoosers::saveFile(const Choosers::FileRequest& request) {
    return nextFile(Kind::SaveFile, request);
}

std::optional<Choosers::FontChoice>
ScriptedChoosers::chooseFont(const Choosers::FontChoice& initial) {
    fontsAsked_.push_back(initial);
    if (fonts_.empty())
        return std::nullopt;
    const Answer<Choosers::FontChoice> answer = fonts_.front();
    fonts_.pop_front();
    if (!answer.chosen)
        return std::nullopt;
    return answer.value;
}

} // namespace tombolix::test
