#include "screen/ScreenCommands.h"

#include "admin/BlankLists.h"
#include "dialogs/Lists.h"
#include "dialogs/SetCurrItem.h"
#include "dialogs/SetItem.h"
#include "dialogs/Setup.h"
#include "dialogs/SetupBlank.h"
#include "engine/DrawController.h"
#include "layout/ScreenLayout.h"
#include "photos/PhotoFile.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "screen/PasswordBox.h"
#include "screen/ScreenPictures.h"
#include "screen/StartFrm.h"
#include "store/AwardRange.h"
#include "store/JournalWitness.h"
#include "store/Settings.h"
#include "widgets/DialogHome.h"
#include "widgets/WholeNumberBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <exception>

namespace tombolix {

ScreenCommands::ScreenCommands(TStartFrm& screen, DrawController& draw, MediaPlayer& music,
                               EventPump& events)
    : screen_(screen), draw_(draw), music_(music), events_(events) {}

// ---- F8 and F9: a new prize item, the choice of the current one ----------

void ScreenCommands::setItem() {
    runGuarded([this] {
        Connection& connection = draw_.connection();
        TSetItemFrm dialog(connection, dialoghome::parentFor(&screen_));
        dialog.ADOQuery2.open();
        dialog.ADOQuery2.append();
        if (dialog.exec() != QDialog::Accepted)
            return; // the appended record goes with the dialog
        // The item and its range are stored together: an item meant for some
        // must never stand open to everyone.
        Transaction transaction(connection);
        const DataSet::State state = dialog.ADOQuery2.state();
        if (state == DataSet::State::Edit || state == DataSet::State::Insert)
            dialog.ADOQuery2.post();
        if (dialog.range.limited())
            awardrange::write(connection, dialog.ADOQuery2.asInteger(QStringLiteral("RecNo")),
                              dialog.range);
        transaction.commit();
        draw_.reloadItem();
        // The item is stored; a picture that cannot be kept is told and
        // leaves the item as it is.
        if (!dialog.chosenPicture().isEmpty()) {
            photos::keepPrizePicture(dialog.chosenPicture(),
                                     dialog.ADOQuery2.value(QStringLiteral("ItemName")).toString());
            screen_.pictures->prizePictureChanged();
        }
    });
}

void ScreenCommands::setCurrentItem() {
    runGuarded([this] {
        TSetCurrItemFrm dialog(draw_.connection(), dialoghome::parentFor(&screen_));
        dialog.ADOQuery2.open();
        dialog.setMayWinCount([this](int item) { return draw_.mayWinCount(item); });
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Read before the refresh lets events run.
        const int chosen = dialog.chosenItem();
        screen_.RefreshScreen();
        draw_.chooseItem(chosen);
    });
}

// ---- F10 and the second picture: the system settings dialog --------------

// The witness switched on begins the marked chain at once, so no winner is
// drawn unmarked while the setting is on; cancelled, it stays off.
void ScreenCommands::takeWitnessSwitch(bool on) {
    Settings& settings = draw_.settings();
    if (on && !settings.WitnessKey && !journal::openWitness(draw_.connection(), true)) {
        MessageBox::show(QStringLiteral("系统提示"),
                         QStringLiteral("没有设定见证口令，见证口令仍然关闭。"),
                         MessageBox::Icon::Information);
        return;
    }
    settings.WitnessKey = on;
}

void ScreenCommands::setup() {
    runGuarded([this] {
        Settings& settings = draw_.settings();
        bool editPassword = false;
        {
            TSetupFrm dialog(draw_.connection(), settings, music_, events_,
                             dialoghome::parentFor(&screen_));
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
                    screen_.clearWinnerPanel();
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
                    settings.RevealSeconds =
                        WholeNumberBox::numberIn(dialog.RevealSeconds->cleanText(),
                                                 kShortestRevealSeconds, kLongestRevealSeconds);
                    takeWitnessSwitch(dialog.WitnessKey->isChecked());
                    WriteSettings(settings);
                    screen_.clearWinnerPanel();
                    screen_.RefreshScreen();
                } catch (...) {
                    runGuarded(takeOverStoredChanges);
                    throw;
                }
                draw_.reloadItem();
            }
        }
        // The photo folder may have been chosen anew.
        screen_.pictures->refresh();
        if (editPassword)
            screen_.ActEditPWS->trigger();
    });
}

// ---- F11 and the winners-list picture -------------------------------------

// The list, then the screen brought up to date with whatever the operator
// removed there.
void ScreenCommands::winnersList() {
    runGuarded([this] {
        // The panel and the screen are renewed however the list ended, an
        // error included; the error is shown after that.
        std::exception_ptr failure;
        try {
            TListsFrm dialog(draw_.connection(), dialoghome::parentFor(&screen_));
            dialog.exec();
        } catch (...) {
            failure = std::current_exception();
        }
        screen_.clearWinnerPanel();
        screen_.RefreshScreen();
        if (failure)
            std::rethrow_exception(failure);
    });
}

// ---- The white-list switch and the password box that guards the lists ----

void ScreenCommands::blankLists() {
    runGuarded([this] {
        // The lists are closed to the operator while the white list is off.
        if (draw_.settings().IsBlank) {
            bringToOperator(screen_.gbPSW);
            screen_.passwordBox->openForCheck();
        }
    });
}

void ScreenCommands::editPassword() {
    runGuarded([this] {
        bringToOperator(screen_.gbPSW);
        screen_.passwordBox->openForNewPassword();
    });
}

void ScreenCommands::whiteListOn() {
    runGuarded([this] {
        SwitchWhiteList(draw_.connection(), draw_.settings(), true);
        draw_.changedOutside();
    });
}

void ScreenCommands::whiteListOff() {
    runGuarded([this] {
        SwitchWhiteList(draw_.connection(), draw_.settings(), false);
        draw_.changedOutside();
    });
}

void ScreenCommands::bringToOperator(QWidget* box) {
    QWidget* home = dialoghome::parentFor(&screen_);
    if (box->parentWidget() != home)
        box->setParent(home);
    box->move(layout::centred(home->width(), box->width()),
              layout::centred(home->height(), box->height()));
}

void ScreenCommands::openBlankLists() {
    // Whatever the dialog ends with, even an error, the next draw must honour
    // both lists as they are stored now. The pool, the winner panel and the
    // music stay as they are.
    const auto afterwards = qScopeGuard([this] {
        runGuarded([this] { draw_.reloadLists(); });
        // Without a window manager nothing gives the window the keys back
        // when the dialog closes.
        screen_.gbPSW->window()->activateWindow();
    });
    TSetupBlankFrm dialog(draw_.connection(), dialoghome::parentFor(&screen_));
    dialog.exec();
}

} // namespace tombolix
