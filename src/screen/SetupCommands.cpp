// F10 and the second picture: the system settings dialog.
#include "dialogs/Setup.h"
#include "screen/StartFrm.h"

#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "screen/ScreenPictures.h"
#include "store/JournalWitness.h"
#include "store/Settings.h"
#include "widgets/DialogHome.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace tombolix {

// The witness switched on begins the marked chain at once, so no winner is
// drawn unmarked while the setting is on; cancelled, it stays off.
void TStartFrm::takeWitnessSwitch(bool on) {
    if (on && !settings.WitnessKey && !journal::openWitness(connection(), true)) {
        MessageBox::show(QStringLiteral("系统提示"),
                         QStringLiteral("没有设定见证口令，见证口令仍然关闭。"),
                         MessageBox::Icon::Information);
        return;
    }
    settings.WitnessKey = on;
}

void TStartFrm::ActSetupExecute() {
    runGuarded([this] {
        bool editPassword = false;
        {
            TSetupFrm dialog(connection(), settings, *services_.music, *services_.events,
                             dialoghome::parentFor(this));
            const bool ok = dialog.exec() == QDialog::Accepted;
            editPassword = dialog.editPasswordRequested();
            // The dialog's employee list is not shown again: freed before the
            // draw screen reads every employee anew, so the two are never held
            // at once.
            dialog.setup().ADOQuery1.close();
            // The dialog stores its changes as it goes, also when it ends with
            // cancel or the steps below fail: the draw must not roll deleted
            // people or count on from reset numbers.
            const auto takeOverStoredChanges = [&] {
                if (!dialog.changedDatabase())
                    return;
                if (dialog.setup().drawReset())
                    clearWinnerPanel();
                draw_.reloadKeepingItem();
            };
            if (!ok) {
                takeOverStoredChanges();
            } else {
                try {
                    settings.backSound = dialog.RzButtonEdit2->text();
                    settings.iTime = cycleCountFromText(dialog.RzSpinEdit1->cleanText());
                    settings.BatchAtOnce = dialog.BatchAtOnce->isChecked();
                    settings.MaskNames = dialog.MaskNames->isChecked();
                    takeWitnessSwitch(dialog.WitnessKey->isChecked());
                    WriteSettings(settings);
                    clearWinnerPanel();
                    RefreshScreen();
                } catch (...) {
                    runGuarded(takeOverStoredChanges);
                    throw;
                }
                draw_.reloadItem();
            }
        }
        // The photo folder may have been chosen anew.
        pictures->refresh();
        if (editPassword)
            ActEditPWS->trigger();
    });
}

} // namespace tombolix
