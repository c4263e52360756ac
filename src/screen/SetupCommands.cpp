// F10 and the second picture: the system settings dialog.
#include "dialogs/Setup.h"
#include "screen/StartFrm.h"

#include "platform/ErrorGuard.h"
#include "screen/ScreenPictures.h"
#include "store/Settings.h"
#include "widgets/DialogHome.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace tombolix {

void TStartFrm::ActSetupExecute() {
    runGuarded([this] {
        bool editPassword = false;
        {
            TSetupFrm dialog(ADOConnection1, settings, *services_.music, *services_.events,
                             dialoghome::parentFor(this));
            const bool ok = dialog.exec() == QDialog::Accepted;
            editPassword = dialog.editPasswordRequested();
            // The dialog stores its changes as it goes, also when it ends with
            // cancel or the steps below fail: the draw must not roll deleted
            // people or count on from reset numbers.
            const auto takeOverStoredChanges = [&] {
                if (!dialog.changedDatabase())
                    return;
                if (dialog.setup().drawReset())
                    clearWinnerPanel();
                engine().reopenViews();
                engine().rebuildPool();
                controller_->reloadItem();
            };
            if (!ok) {
                takeOverStoredChanges();
            } else {
                try {
                    settings.backSound = dialog.RzButtonEdit2->text();
                    settings.iTime = cycleCountFromText(dialog.RzSpinEdit1->cleanText());
                    settings.BatchAtOnce = dialog.BatchAtOnce->isChecked();
                    WriteSettings(settings);
                    clearWinnerPanel();
                    RefreshScreen();
                } catch (...) {
                    runGuarded(takeOverStoredChanges);
                    throw;
                }
                controller_->reloadItem();
            }
        }
        // The photo folder may have been chosen anew.
        pictures->refresh();
        if (editPassword)
            ActEditPWS->trigger();
    });
}

} // namespace tombolix
