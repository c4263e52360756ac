// F10 and the second picture: the system settings dialog.
#include "dialogs/Setup.h"
#include "screen/StartFrm.h"

#include "platform/ErrorGuard.h"
#include "store/Settings.h"

#include <QLineEdit>
#include <QSpinBox>

namespace tombolix {

void TStartFrm::ActSetupExecute() {
    runGuarded([this] {
        bool editPassword = false;
        {
            TSetupFrm dialog(ADOConnection1, settings, *services_.music, *services_.events, this);
            const bool ok = dialog.exec() == QDialog::Accepted;
            editPassword = dialog.editPasswordRequested();
            if (ok) {
                settings.backSound = dialog.RzButtonEdit2->text();
                settings.iTime = cycleCountFromText(dialog.RzSpinEdit1->cleanText());
                WriteSettings(settings);
                clearWinnerPanel();
                RefreshScreen();
                engine_->LoadCurrentItem();
            } else if (dialog.changedDatabase()) {
                // The dialog stores its changes as it goes, also when it ends
                // with cancel: the draw must not roll deleted people or count
                // from reset numbers.
                engine_->reopenViews();
                engine_->rebuildPool();
                engine_->LoadCurrentItem();
            }
        }
        if (editPassword)
            ActEditPWS->trigger();
    });
}

} // namespace tombolix
