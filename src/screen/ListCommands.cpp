// F11 and the winners-list picture: the list, then the screen brought up to
// date with whatever the operator removed there.
#include "dialogs/Lists.h"
#include "platform/ErrorGuard.h"
#include "screen/StartFrm.h"
#include "widgets/DialogHome.h"

#include <exception>

namespace tombolix {

void TStartFrm::ActListExecute() {
    runGuarded([this] {
        // The panel and the screen are renewed however the list ended, an
        // error included; the error is shown after that.
        std::exception_ptr failure;
        try {
            TListsFrm dialog(connection(), dialoghome::parentFor(this));
            dialog.exec();
        } catch (...) {
            failure = std::current_exception();
        }
        clearWinnerPanel();
        RefreshScreen();
        if (failure)
            std::rethrow_exception(failure);
    });
}

} // namespace tombolix
