// The photo settings opened from F10: the folder chosen by picking a photo
// in it, the count of employees with a photo, the list of those without one
// written out as the winners list is, and the folder kept on OK.
#include "GuiTest.h"

#include "dialogs/PhotoSetup.h"
#include "support/ScriptedChoosers.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

TEST(PhotoSetup, CountsListsWritesOutAndKeepsTheFolder) {
    TestDatabase db;
    db.addEmployee("1001", "王伟", "A");
    db.addEmployee("1002", "李娜", "A");
    db.addEmployee("1003", "张敏", "B");
    const QString folder = db.dir() + "人事照片";
    QDir().mkpath(folder);
    QImage face(60, 80, QImage::Format_RGB32);
    face.fill(Qt::gray);
    ASSERT_TRUE(face.save(folder + "/1001.jpg"));
    QFile bad(folder + "/1003_B.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    Settings settings = defaultSettings();
    ScriptedEventPump events;
    auto choosers = ScriptedChoosers::install();
    TPhotoSetupFrm dialog(db.connection(), settings, events);
    // The default folder beside the program is not there.
    dialog.count();
    EXPECT_TRUE(dialog.lblCount->text().startsWith("照片文件夹不存在"))
        << dialog.lblCount->text().toStdString();

    choosers->answerFile(folder + "/1001.jpg");
    dialog.btnFolder->click();
    EXPECT_EQ(QDir::fromNativeSeparators(dialog.edtFolder->text()), folder);
    dialog.count();
    EXPECT_EQ(dialog.lblCount->text(),
              "共 3 名员工，1 人有照片，2 人没有照片（其中 1 人的照片文件无法显示）。");
    // The sentence wraps within its place rather than run past the dialog.
    EXPECT_TRUE(dialog.lblCount->wordWrap());
    EXPECT_LE(dialog.lblCount->heightForWidth(dialog.lblCount->width()), dialog.lblCount->height());
    EXPECT_LE(dialog.lblCount->geometry().right(), dialog.width());
    const QString listed = dialog.lstWithout->toPlainText();
    EXPECT_TRUE(listed.contains("1002\t李娜\tA\t没有照片")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("1003\t张敏\tB\t不是可读的图片")) << listed.toStdString();

    ASSERT_TRUE(dialog.btnExport->isEnabled());
    choosers->answerFile(db.dir() + "没有照片.xlsx", 1);
    dialog.btnExport->click();
    EXPECT_GT(QFileInfo(db.dir() + "没有照片.xlsx").size(), 0);

    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    Settings inFile;
    ReadSettings(inFile);
    EXPECT_EQ(QDir::fromNativeSeparators(inFile.PhotoFolder), folder);
    EXPECT_EQ(settings.PhotoFolder, inFile.PhotoFolder);
}

} // namespace
