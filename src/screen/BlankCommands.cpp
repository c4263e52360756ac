// The white-list switch and the password box that guards the lists.
#include "admin/BlankLists.h"
#include "dialogs/SetupBlank.h"
#include "layout/ScreenLayout.h"
#include "platform/ErrorGuard.h"
#include "screen/PasswordBox.h"
#include "screen/StartFrm.h"
#include "widgets/DialogHome.h"

#include <QScopeGuard>

namespace tombolix {

void TStartFrm::ActSetBlankExecute() {
    runGuarded([this] {
        // The lists are closed to the operator while the white list is off.
        if (settings.IsBlank) {
            bringToOperator(gbPSW);
            passwordBox->openForCheck();
        }
    });
}

void TStartFrm::ActEditPWSExecute() {
    runGuarded([this] {
        bringToOperator(gbPSW);
        passwordBox->openForNewPassword();
    });
}

void TStartFrm::ActBlankOnExecute() {
    runGuarded([this] {
        SwitchWhiteList(connection(), settings, true);
        draw_.changedOutside();
    });
}

void TStartFrm::ActBlankOFFExecute() {
    runGuarded([this] {
        SwitchWhiteList(connection(), settings, false);
        draw_.changedOutside();
    });
}

void TStartFrm::bringToOperator(QWidget* box) {
    QWidget* home = dialoghome::parentFor(this);
    if (box->parentWidget() != home)
        box->setParent(home);
    box->move(layout::centred(home->width(), box->width()),
              layout::centred(home->height(), box->height()));
}

void TStartFrm::openBlankLists() {
    // Whatever the dialog ends with, even an error, the next draw must honour
    // both lists as they are stored now. The pool, the winner panel and the
    // music stay as they are.
    const auto afterwards = qScopeGuard([this] {
        runGuarded([this] { draw_.reloadLists(); });
        // Without a window manager nothing gives the window the keys back
        // when the dialog closes.
        gbPSW->window()->activateWindow();
    });
    TSetupBlankFrm dialog(connection(), dialoghome::parentFor(this));
    dialog.exec();
}

} // namespace tombolix
