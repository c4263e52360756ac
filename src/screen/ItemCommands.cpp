// F8 and F9: a new prize item, the choice of the current one.
#include "dialogs/SetCurrItem.h"
#include "dialogs/SetItem.h"
#include "photos/PhotoFile.h"
#include "platform/ErrorGuard.h"
#include "screen/ScreenPictures.h"
#include "screen/StartFrm.h"
#include "store/AwardRange.h"
#include "widgets/DialogHome.h"

namespace tombolix {

void TStartFrm::ActSetItemExecute() {
    runGuarded([this] {
        TSetItemFrm dialog(connection(), dialoghome::parentFor(this));
        dialog.ADOQuery2.open();
        dialog.ADOQuery2.append();
        if (dialog.exec() != QDialog::Accepted)
            return; // the appended record goes with the dialog
        // The item and its range are stored together: an item meant for some
        // must never stand open to everyone.
        Transaction transaction(connection());
        const DataSet::State state = dialog.ADOQuery2.state();
        if (state == DataSet::State::Edit || state == DataSet::State::Insert)
            dialog.ADOQuery2.post();
        if (dialog.range.limited())
            awardrange::write(connection(), dialog.ADOQuery2.asInteger(QStringLiteral("RecNo")),
                              dialog.range);
        transaction.commit();
        draw_.reloadItem();
        // The item is stored; a picture that cannot be kept is told and
        // leaves the item as it is.
        if (!dialog.chosenPicture().isEmpty()) {
            photos::keepPrizePicture(dialog.chosenPicture(),
                                     dialog.ADOQuery2.value(QStringLiteral("ItemName")).toString());
            pictures->prizePictureChanged();
        }
    });
}

void TStartFrm::ActSetCurrItemExecute() {
    runGuarded([this] {
        TSetCurrItemFrm dialog(connection(), dialoghome::parentFor(this));
        dialog.ADOQuery2.open();
        dialog.setMayWinCount([this](int item) { return draw_.mayWinCount(item); });
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Read before the refresh lets events run.
        const int chosen = dialog.chosenItem();
        RefreshScreen();
        draw_.chooseItem(chosen);
    });
}

} // namespace tombolix
