#pragma once

#include "platform/Choosers.h"

namespace tombolix {

// The program's choosers: Qt's file dialogs and a font dialog with a colour.
class QtChoosersPresenter : public Choosers::Presenter {
public:
    std::optional<Choosers::FileChoice> openFile(const Choosers::FileRequest& request) override;
    std::optional<Choosers::FileChoice> openPicture(const Choosers::FileRequest& request) override;
    std::optional<Choosers::FileChoice> saveFile(const Choosers::FileRequest& request) override;
    std::optional<Choosers::FontChoice> chooseFont(const Choosers::FontChoice& initial) override;
};

} // namespace tombolix
