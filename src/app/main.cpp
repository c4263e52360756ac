// Tombolix: the employee lucky draw.
#include "console/ConsoleHost.h"
#include "platform/ErrorGuard.h"
#include "platform/FontStandIns.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/ProcessEnd.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "platform/StartSteps.h"
#include "screen/ProgramDraw.h"
#include "store/DrawDatabase.h"
#include "store/FailureText.h"
#include "store/JournalStartCheck.h"
#include "widgets/QtChoosers.h"
#include "widgets/QtMessageBox.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <memory>

namespace {
// Qt's own texts (the standard buttons of message boxes, the file chooser's
// captions and columns) in Chinese, from Qt's translations: where this Qt
// keeps them, else from the folder translations/ beside the program, where
// the Windows package puts them.
void loadChineseTranslations(QApplication& app) {
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 tombolix::ProgramDir::file(QStringLiteral("translations"))};
    for (const char* name : {"qtbase_zh_CN", "qtmultimedia_zh_CN"}) {
        auto* translator = new QTranslator(&app);
        const bool loaded = std::any_of(folders.begin(), folders.end(), [&](const QString& dir) {
            return translator->load(QString::fromLatin1(name), dir);
        });
        if (loaded)
            QApplication::installTranslator(translator);
        else
            delete translator;
    }
}

// The event files name the fonts of the Windows desktop; an installed CJK
// font stands in for them so every Chinese text shows real glyphs.
void substituteFonts() {
    const QStringList standIns = tombolix::cjkFontStandIns();
    for (const char* name : {"微软雅黑", "Microsoft YaHei", "华文细黑", "STXihei", "宋体"})
        QFont::insertSubstitutions(QString::fromUtf8(name), standIns);
}

// A second start on the event brings this copy's window, or the dialog open
// over it, back to the front.
void comeForward(QWidget& screen) {
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = &screen;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

// The program from its start until its window closes; everything of it is
// closed when this returns.
int run(int argc, char** argv) {
    tombolix::startsteps::done("program begins");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tombolix"));
    QApplication::setApplicationDisplayName(QStringLiteral("员工抽奖系统"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    loadChineseTranslations(app);
    substituteFonts();
    tombolix::MessageBox::setPresenter(std::make_shared<tombolix::QtMessageBoxPresenter>());
    tombolix::Choosers::setPresenter(std::make_shared<tombolix::QtChoosersPresenter>());
    tombolix::setFailureTranslator(tombolix::failureText);

    // One copy per event: the lock beside the event file lives as long as
    // the program.
    const QString folder = tombolix::ProgramDir::path();
    tombolix::InstanceLock lock(
        tombolix::ProgramDir::file(tombolix::drawdb::kFileName + QStringLiteral(".lock")));
    const auto claim = tombolix::claimEvent(lock, [&folder](qint64 holderPid) {
        tombolix::InstanceChannel::askToComeForward(folder, holderPid);
    });
    if (claim == tombolix::EventClaim::Quit)
        return 0;
    tombolix::startsteps::done("Qt ready, event claimed");

    // The first screen shows before the employee list is read.
    tombolix::ProgramDraw program(tombolix::StartOrder::EmployeesAfterShowing);
    tombolix::TStartFrm& StartFrm = program.screen;
    StartFrm.showOnScreen();
    tombolix::startsteps::done("first screen shown");
    std::unique_ptr<tombolix::ConsoleHost> console;
    tombolix::InstanceChannel channel(folder);
    {
        // What the first screen does not show comes now; the operator's
        // keys and clicks wait meanwhile, and no draw starts on a pool not
        // yet made nor on a record not yet checked.
        const tombolix::QtEventPump::InputHeld held;
        // The record checked whole before anything is drawn on it, on a
        // worker while another reads the employee list; the operator who
        // will not go on over a failed check ends the program here.
        tombolix::journal::StartChecking checking(program.draw.connection());
        StartFrm.readEmployees();
        tombolix::startsteps::done("employee list read, pool built");
        const tombolix::journal::StartCheck checked = checking.decide();
        tombolix::startsteps::done("record checked");
        if (!checked.goOn)
            return 0;
        if (lock.isHeld())
            channel.listen([&StartFrm] { comeForward(StartFrm); });
        // The console on the laptop whenever the draw screen is on a
        // projector, from where the draw screen stands now on.
        console = std::make_unique<tombolix::ConsoleHost>(StartFrm, checked.line);
        StartFrm.showOnScreen();
    }
    tombolix::startsteps::done("ready");
    return QApplication::exec();
}
} // namespace

int main(int argc, char** argv) {
    return tombolix::endProcess(run(argc, argv));
}
