/*
 * Lets the operator choose the folder employee photos come from, count which employees have a
 * photo there, read and export the list of those without, and keep the folder in the settings on
 * OK. count() fills census_, and the label, the list and exportWithout() all read from it. While a
 * count runs the window keeps processing events. During that time done() only records a close
 * request, and count() carries it out when the census returns. Each button is routed through
 * runGuarded, so a failure is reported instead of escaping the slot.
 */
#include "dialogs/PhotoSetup.h"

#include "admin/WinnersList.h"
#include "platform/Choosers.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "platform/Seams.h"
#include "store/Settings.h"
#include "widgets/FormParts.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace tombolix {

namespace {
// The list on the screen stops here; the written file holds everyone.
constexpr int kListedOnScreen = 2000;
} // namespace

TPhotoSetupFrm::TPhotoSetupFrm(Connection& connection, Settings& settings, EventPump& events,
                               QWidget* parent)
    : QDialog(parent), connection_(connection), settings_(settings), events_(events) {
    setObjectName(QStringLiteral("PhotoSetupFrm"));
    setWindowTitle(QStringLiteral("照片设置"));
    setAccessibleName(windowTitle());
    setFixedSize(560, 400);

    QLabel* folderLabel =
        makeLabel(this, "lblFolder", QStringLiteral("照片文件夹:"), {8, 13, 76, 16});
    edtFolder = new QLineEdit(this);
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    edtFolder->setAccessibleName(QStringLiteral("照片文件夹"));
    edtFolder->setPlaceholderText(QStringLiteral("程序所在文件夹下的 photos"));
    edtFolder->setGeometry(86, 10, 362, 22);
    folderLabel->setBuddy(edtFolder);
    btnFolder = new QToolButton(this);
    btnFolder->setObjectName(QStringLiteral("btnFolder"));
    btnFolder->setText(QStringLiteral("..."));
    btnFolder->setAccessibleName(QStringLiteral("浏览照片文件夹"));
    btnFolder->setToolTip(QStringLiteral("选择照片文件夹中的任意一张照片"));
    btnFolder->setGeometry(448, 10, 22, 22);
    btnDefault = makeButton(this, "btnDefault", QStringLiteral("默认"), {476, 9, 76, 24});

    btnCount = makeButton(this, "btnCount", QStringLiteral("统计照片"), {8, 40, 90, 26});
    // The census's sentence, on two lines where it needs them.
    lblCount = makeLabel(this, "lblCount", QString(), {106, 36, 446, 34});
    lblCount->setTextFormat(Qt::PlainText);
    lblCount->setWordWrap(true);
    lstWithout = new QPlainTextEdit(this);
    lstWithout->setObjectName(QStringLiteral("lstWithout"));
    lstWithout->setAccessibleName(QStringLiteral("没有照片的员工"));
    lstWithout->setReadOnly(true);
    lstWithout->setGeometry(8, 72, 544, 284);

    btnExport = makeButton(this, "btnExport", QStringLiteral("导出名单"), {8, 366, 90, 26});
    // Disabled until count() finds at least one employee without a photo, so the button cannot
    // export before a census exists.
    btnExport->setEnabled(false);
    btnOk = makeButton(this, "btnOk", QStringLiteral("确认"), {388, 366, 80, 26});
    btnOk->setDefault(true);
    btnCancel = makeButton(this, "btnCancel", QStringLiteral("取消"), {472, 366, 80, 26});

    edtFolder->setText(settings_.PhotoFolder);
    connect(btnFolder, &QToolButton::clicked, this,
            [this] { runGuarded([this] { chooseFolder(); }); });
    // The Default button only empties the box; done() stores the empty text, and
    // photos::photoFolder is given that empty text whenever the folder is resolved.
    connect(btnDefault, &QPushButton::clicked, this, [this] { edtFolder->clear(); });
    connect(btnCount, &QPushButton::clicked, this, [this] { runGuarded([this] { count(); }); });
    connect(btnExport, &QPushButton::clicked, this,
            [this] { runGuarded([this] { exportWithout(); }); });
    // OK and Cancel go through the overridden done(), which defers the close while a count runs
    // and saves the folder on OK.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(Rejected); });
}

void TPhotoSetupFrm::chooseFolder() {
    const QString start = photos::photoFolder(edtFolder->text());
    const auto chosen = Choosers::openPicture(
        {QStringLiteral("选择照片文件夹中的任意一张照片"),
         QStringLiteral("照片|*.jpg;*.jpeg;*.png;*.webp;*.bmp"), QString(), start});
    if (!chosen)
        return;
    // Only the folder that holds the chosen picture is kept, written with the platform's
    // separators; the picture itself is stored nowhere.
    edtFolder->setText(QDir::toNativeSeparators(QFileInfo(chosen->path).absolutePath()));
}

void TPhotoSetupFrm::count() {
    // A second click that arrives through the event processing below while a count runs is
    // ignored.
    if (counting_)
        return;
    counting_ = true;
    btnCount->setEnabled(false);
    btnExport->setEnabled(false);
    lblCount->setText(QStringLiteral("正在统计……"));
    lstWithout->clear();
    const QString folder = photos::photoFolder(edtFolder->text());
    try {
        // The callback runs during the census. It lets pending events through so the window
        // repaints and OK or Cancel can be clicked, and it returns false once done() has set
        // closing_.
        census_ = photos::takePhotoCensus(connection_, folder, [this] {
            events_.processEventsWhenDue();
            return !closing_;
        });
    } catch (...) {
        // The button state is restored before the exception goes on to runGuarded, so another
        // count can be started.
        counting_ = false;
        btnCount->setEnabled(true);
        throw;
    }
    counting_ = false;
    btnCount->setEnabled(true);
    // A close asked for during the count is carried out now with the result that was requested,
    // and the results are not shown.
    if (closing_) {
        done(closeResult_);
        return;
    }
    QString summary = census_.summary();
    // A folder that is not a directory replaces the census's own sentence with one naming the
    // missing folder.
    if (!QFileInfo(folder).isDir())
        summary = QStringLiteral("照片文件夹不存在：") + QDir::toNativeSeparators(folder);
    lblCount->setText(summary);
    lblCount->setAccessibleName(summary);
    QStringList lines;
    // Only the first 2000 people are listed. With 2500 without a photo, entries 0 to 1999 appear,
    // followed by a note giving the total of 2500. Each line holds number, name, company and
    // problem separated by tabs, with 没有照片 when no problem was recorded.
    for (int i = 0; i < census_.without.size() && i < kListedOnScreen; ++i) {
        const photos::PhotoPerson& p = census_.without[i];
        lines << QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(p.number, p.name, p.company,
                          p.problem.isEmpty() ? QStringLiteral("没有照片") : p.problem);
    }
    if (census_.without.size() > kListedOnScreen)
        lines << QStringLiteral("……（共 %1 人，导出名单可看全部）")
                     .arg(QString::number(census_.without.size()));
    lstWithout->setPlainText(lines.join(QLatin1Char('\n')));
    btnExport->setEnabled(!census_.without.isEmpty());
}

void TPhotoSetupFrm::exportWithout() {
    const auto choice = Choosers::saveFile(
        winnerslist::exportRequest(QStringLiteral("没有照片的员工"), QDate::currentDate()));
    if (!choice)
        return;
    // The sheet comes from the last census_, so it matches the list on screen even if the folder
    // box has been edited since.
    winnerslist::exportTo(*choice, photos::withoutPhotoSheet(census_));
}

void TPhotoSetupFrm::done(int result) {
    // A count under way stops first; the dialog closes once it has.
    if (counting_) {
        closing_ = true;
        closeResult_ = result;
        return;
    }
    if (result == Accepted) {
        // Trimmed, so a box holding only spaces counts as empty and is stored as such.
        const QString folder = edtFolder->text().trimmed();
        if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
            MessageBox::show(QStringLiteral("系统提示"),
                             QStringLiteral("照片文件夹“%1”不存在，请重新选择。")
                                 .arg(QDir::toNativeSeparators(folder)),
                             MessageBox::Icon::Warning);
            return;
        }
        bool written = false;
        // The setting in memory changes before the write and is put back if WriteSettings throws.
        // runGuarded then reports the error and written stays false, which keeps the dialog open.
        runGuarded([&] {
            const QString before = settings_.PhotoFolder;
            settings_.PhotoFolder = folder;
            try {
                WriteSettings(settings_);
            } catch (...) {
                settings_.PhotoFolder = before;
                throw;
            }
            written = true;
        });
        if (!written)
            return;
    }
    QDialog::done(result);
}

} // namespace tombolix
