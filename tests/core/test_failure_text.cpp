// Every caught failure reaches the operator as a Chinese sentence naming the
// cause, with the engine's own text on a line of its own after it.
#include "platform/ErrorGuard.h"
#include "store/DrawDatabase.h"
#include "store/FailureText.h"
#include "support/DrawRows.h"
#include "support/FaultyDisk.h"
#include "support/RecordingMessageBox.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <unistd.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Runs the action and returns failureText of any std::exception it throws; an action that throws
// nothing yields "(no failure)", so a call that unexpectedly succeeds fails its comparison instead
// of passing.
QString textOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return failureText(e);
    }
    return QStringLiteral("(no failure)");
}

TEST(FailureText, EngineFailuresNameTheirCauseInChinese) {
    TestDatabase db;
    Connection& c = db.connection();
    // Left unopened, so executing on it gives the not-open text.
    Connection closed;
    // Opened below against the test database's own file with the key "wrong", which the engine
    // reports as not a database.
    Connection wrongKey;
    const struct {
        const char* what;
        std::function<void()> action;
        const char* expected; // the whole text
    } cases[] = {
        {"a name one character too long",
         [&] { c.execute("insert into EmpNo (EmpName) values (?)", {QString(51, 'n')}); },
         "姓名最多 50 个字符\nCHECK constraint failed: EmpNo.EmpName"},
        {"a company too long on the white list",
         [&] { c.execute("insert into Award (sCompCode) values (?)", {QString(101, 'c')}); },
         "公司最多 100 个字符\nCHECK constraint failed: Award.sCompCode"},
        {"a connection never opened", [&] { closed.execute("select 1"); },
         "数据库连接未打开\nThe database connection is not open."},
        {"a commit without its transaction", [&] { c.execute("COMMIT"); },
         "数据库已撤销本次修改\ncannot commit - no transaction is active"},
        {"the wrong key", [&] { wrongKey.openFile(db.file(), "wrong", false); },
         "数据库文件已损坏，或不是本程序的数据库文件\nfile is encrypted or is not a database"},
        {"memory exhausted", [] { throw std::bad_alloc(); },
         "内存不足，操作没有完成\nstd::bad_alloc"},
        {"a file unit's own message",
         [] { throw FileError("无法保存文件“x.xls”：磁盘空间不足。"); },
         "无法保存文件“x.xls”：磁盘空间不足。"},
    };
    // Each case must match its text exactly: the Chinese sentence, a newline, then the engine's
    // message; k.what names the failing case.
    for (const auto& k : cases)
        EXPECT_EQ(textOf(k.action), QString::fromUtf8(k.expected)) << k.what;

    // The CHECK on IsExec is tested per updated row, so the table needs a row for the update below
    // to fail at all.
    db.addItem("main", 1, 1);
    const QString range = textOf([&] { c.execute("update AwardItem set IsExec = 2"); });
    // Only the sentence and its newline are fixed here: 2 is neither yes nor no, and the engine
    // text after it is not compared.
    EXPECT_TRUE(range.startsWith("已执行只能是“是”或“否”\n")) << range.toStdString();
}

// A file made before its checks were named by field: the values say which.
TEST(FailureText, OverlongValueIsFoundFromTheValues) {
    // Length is counted in characters, not bytes: fifty '名' are 150 UTF-8 bytes yet are within the
    // limit, so no message comes back.
    EXPECT_EQ(overlongValue("EmpNo", {{"EmpCode", "1"}, {"EmpName", QString(50, u'名')}}), "");
    EXPECT_EQ(overlongValue("EmpNo", {{"EmpCode", QString(51, '1')}}), "工号最多 50 个字符");
    EXPECT_EQ(overlongValue("AwardList", {{"sCompcode", QString(101, 'c')}}),
              "部门名称最多 100 个字符");
}

TEST(FailureText, TheGeneralErrorHandlerAndTheOpeningBoxSayItInChinese) {
    const auto boxes = RecordingMessageBox::install();
    // The box runGuarded shows then carries failureText's wording rather than the bare engine
    // text.
    setFailureTranslator(failureText);
    // runGuarded reports a thrown action by returning false, after showing exactly one box.
    EXPECT_FALSE(runGuarded([] { throw std::bad_alloc(); }));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "内存不足，操作没有完成\nstd::bad_alloc");

    // Emptied so the count below covers only the opening of the database.
    boxes->clear();
    TestDatabase db;
    // The connection is closed before its file is removed, so the file is not held open while it
    // is deleted.
    db.connection().close();
    QFile::remove(db.file());
    Connection connection;
    // With the file gone, opening fails and shows one box captioned 错误信息, the engine's reason
    // following on its own line.
    EXPECT_FALSE(ConnectDatabase(connection));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].caption, "错误信息");
    EXPECT_TRUE(boxes->shown()[0].text.startsWith("无法打开数据库文件"))
        << boxes->shown()[0].text.toStdString();
    EXPECT_TRUE(boxes->shown()[0].text.contains("\nunable to open database file"));
}

// A config.dll that can only be read is told when it is opened, once.
TEST(FailureText, ReadOnlyDatabaseIsToldAtTheStart) {
    const auto boxes = RecordingMessageBox::install();
    TestDatabase db;
    db.connection().close();
    // 0x7777 sets every read, write and execute bit on the folder, so any read-only state comes
    // from the file alone.
    QFile::setPermissions(db.dir(), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(db.file(), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    Connection connection;
    {
        // The check only holds for a user who lacks write access to the file, so the connection is
        // made inside this scope as an unprivileged user.
        AsNobody nobody;
        if (!nobody.available())
            GTEST_SKIP() << "needs root to act as an unprivileged user";
        EXPECT_TRUE(ConnectDatabase(connection));
        EXPECT_TRUE(connection.isReadOnly());
        connection.close();
    }
    // One box in all: the read-only state is told when the database is opened, not again later.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->shown()[0].text.contains("是只读的，抽奖结果无法记录"))
        << boxes->shown()[0].text.toStdString();

    boxes->clear();
    // Once the file is writable again, the same Connection reconnects without any box.
    QFile::setPermissions(db.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(ConnectDatabase(connection));
    EXPECT_TRUE(boxes->shown().empty());
}

// On Windows a program unpacked under Program Files finds its event file
// read-only; the same message says where to put the program instead.
TEST(FailureText, ReadOnlyDatabaseOnWindowsNamesTheFolderToMove) {
#ifndef Q_OS_WIN
    GTEST_SKIP() << "Windows only: a file there is read-only by its attribute";
#else
    const auto boxes = RecordingMessageBox::install();
    TestDatabase db;
    db.connection().close();
    // Clearing the owner's write bit here sets the file's read-only attribute.
    QFile::setPermissions(db.file(), QFileDevice::ReadOwner);
    {
        // Wine run as root keeps the attribute and writes all the same.
        QFile probe(db.file());
        if (probe.open(QIODevice::ReadWrite)) {
            probe.close();
            QFile::setPermissions(db.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            GTEST_SKIP() << "this system writes a file marked read-only";
        }
    }
    Connection connection;
    EXPECT_TRUE(ConnectDatabase(connection));
    EXPECT_TRUE(connection.isReadOnly());
    connection.close();
    // Write access is restored before the assertions, so an ASSERT that returns early still leaves
    // the file writable.
    QFile::setPermissions(db.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_EQ(boxes->shown().size(), 1u);
    const QString text = boxes->shown()[0].text;
    EXPECT_TRUE(text.contains("是只读的，抽奖结果无法记录")) << text.toStdString();
    EXPECT_TRUE(text.contains("请把程序文件夹复制到桌面或文档中再运行")) << text.toStdString();
    // The folder is named in Windows form, cleaned and with native separators, as the operator
    // would see it.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir::cleanPath(db.dir()))))
        << text.toStdString();
#endif
}

} // namespace
