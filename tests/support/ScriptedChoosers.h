#pragma once

#include "platform/Choosers.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tombolix::test {

// Answers every chooser from a script (cancel when the script is empty) and
// keeps what each was asked; installed for the lifetime of the object.
class ScriptedChoosers : public Choosers::Presenter {
public:
    enum class Kind { OpenFile, OpenPicture, SaveFile };
    struct Asked {
        Kind kind;
        Choosers::FileRequest request;
    };

    static std::shared_ptr<ScriptedChoosers> install();

    // The next file chooser of any kind gives this path (and filter).
    void answerFile(const QString& path, int filterIndex = 0) {
        files_.push_back({true, Choosers::FileChoice{path, filterIndex}});
    }
    void cancelNextFile() { files_.push_back({false, {}}); }
    void answerFont(const Choosers::FontChoice& font) { fonts_.push_back({true, font}); }
    void cancelNextFont() { fonts_.push_back({false, {}}); }

    const std::vector<Asked>& asked() const { return asked_; }
    // The initial font of every font chooser, in order.
    const std::vector<Choosers::FontChoice>& fontsAsked() const { return fontsAsked_; }

    std::optional<Choosers::FileChoice> openFile(const Choosers::FileRequest& request) override;
    std::optional<Choosers::FileChoice> openPicture(const Choosers::FileRequest& request) override;
    std::optional<Choosers::FileChoice> saveFile(const Choosers::FileRequest& request) override;
    std::optional<Choosers::FontChoice> chooseFont(const Choosers::FontChoice& initial) override;

private:
    std::optional<Choosers::FileChoice> nextFile(Kind kind, const Choosers::FileRequest& request);

    template <typename T> struct Answer {
        bool chosen;
        T value;
    };
    std::deque<Answer<Choosers::FileChoice>> files_;
    std::deque<Answer<Choosers::FontChoice>> fonts_;
    std::vector<Asked> asked_;
    std::vector<Choosers::FontChoice> fontsAsked_;
};

} // namespace tombolix::test
