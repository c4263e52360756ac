// The white-list switch and the password box that guards the lists.
#include "platform/ErrorGuard.h"
#include "screen/PasswordBox.h"
#include "screen/StartFrm.h"

namespace tombolix {

void TStartFrm::ActSetBlankExecute() {
    runGuarded([this] {
        // The lists are closed to the operator while the white list is off.
        if (settings.IsBlank)
            passwordBox->openForCheck();
    });
}

void TStartFrm::ActEditPWSExecute() {
    runGuarded([this] { passwordBox->openForNewPassword(); });
}

void TStartFrm::ActBlankOnExecute() {
    runGuarded([this] {
        settings.IsBlank = true;
        WriteSettings(settings);
    });
}

void TStartFrm::ActBlankOFFExecute() {
    runGuarded([this] {
        settings.IsBlank = false;
        WriteSettings(settings);
    });
}

} // namespace tombolix
