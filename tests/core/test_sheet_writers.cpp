// Worksheet files as other programs read them, and what a failed write leaves.
#include "platform/Error.h"
#include "sheets/Biff4Writer.h"
#include "sheets/XlsxWriter.h"
#include "support/SheetReadBack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

using Rows = std::vector<QStringList>;

// Builds the four-column table every test writes, with the header names as kHeader lists them; the
// first alignment of each column applies to body cells and the second to the header, which is why
// the fourth column reads back right in the body but centred in the header.
SheetTable table(Rows rows) {
    using Align = SheetColumn::Align;
    SheetTable t;
    t.columns = {{"部门名称", 125, Align::Left, Align::Left},
                 {"中奖号码", 171, Align::Centre, Align::Centre},
                 {"姓名", 171, Align::Centre, Align::Centre},
                 {"奖项", 171, Align::Right, Align::Centre}};
    t.look = {"微软雅黑", 27, true, 0x0000FF, 0xA6CAF0, 0x102030, 42};
    t.rowCount = int(rows.size());
    // The closure owns the moved rows, so the table stays usable after the caller's vector is
    // gone; r and c are not bounds-checked, so rowCount must match the rows given.
    t.text = [rows = std::move(rows)](int r, int c) { return rows[size_t(r)][c]; };
    return t;
}

struct Format {
    const char* name;
    void (*write)(const QString&, const SheetTable&);
};
// Each test loops over both writers, so every expectation holds for both formats unless a branch
// picks one.
const Format kFormats[] = {{"xls", writeBiff4Sheet}, {"xlsx", writeXlsxSheet}};

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields an empty array, so a path that did not exist before a
    // failed write compares equal to one that still does not exist.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failing ASSERT here only returns from put, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QStringList kHeader = {"部门名称", "中奖号码", "姓名", "奖项"};

TEST(SheetWriters, TextsReadBackWithGbkInTheOldFormatAndEverythingInTheNew) {
    const Rows rows = {
        {"北京总部", "1001", "张三", "一等奖"},
        {"Seoul 한국", "O'Brien", "😀 Smile", "€ café"},
        {"", "_x0041_ stays", "a\001b", "tab\there"},
    };
    // What a cp936 reader recovers: characters the GBK code page cannot hold come back as question
    // marks, one per character, while the first row and plain ASCII survive unchanged.
    const Rows asGbk = {
        {"北京总部", "1001", "张三", "一等奖"},
        {"Seoul ??", "O'Brien", "? Smile", "? café"},
        {"", "_x0041_ stays", "a\001b", "tab\there"},
    };
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        QTemporaryDir dir;
        // A name outside the Chinese code page, as Windows names may be.
        const QString path = dir.filePath(QStringLiteral("名单 한국.") + format.name);
        format.write(path, table(rows));

        const SheetReadBack back = readSheetBack(path);
        ASSERT_TRUE(back.ok);
        // The writer's function pointer picks the expectations, so adding a format to kFormats
        // means extending these branches.
        Rows expected = format.write == writeBiff4Sheet ? asGbk : rows;
        // openpyxl leaves the workbook's escape of a control character as
        // it stands; Excel reads the character back.
        if (format.write == writeXlsxSheet)
            expected[2][2] = "a_x0001_b";
        // The read-back rows start with the header row, then the body rows in order.
        expected.insert(expected.begin(), kHeader);
        EXPECT_EQ(back.rows, expected);
        if (format.write == writeBiff4Sheet) {
            EXPECT_EQ(back.format, "biff40");
            EXPECT_EQ(back.encoding, "cp936");
            // A worksheet BOF of the Excel 4.0 format opens the stream.
            EXPECT_EQ(contents(path).left(6).toHex(), "090406000000");
            EXPECT_EQ(contents(path).mid(6, 2).toHex(), "1000");
        } else {
            EXPECT_EQ(back.format, "xlsx");
        }
    }
}

TEST(SheetWriters, CellsCarryTheGridsFontColoursAndAlignment) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("look.") + format.name);
        // A single body row is enough because only the first header row and the first body row are
        // inspected.
        format.write(path, table({{"A", "1", "张三", "一等奖"}}));

        const SheetReadBack back = readSheetBack(path);
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.header.size(), 4u);
        ASSERT_EQ(back.body.size(), 4u);
        for (const auto* row : {&back.header, &back.body}) {
            const QJsonObject& cell = row->front();
            EXPECT_EQ(cell["font"].toString(), "微软雅黑");
            EXPECT_TRUE(cell["bold"].toBool());
            // The look's size of 27 must read back as 20.25 points in both formats.
            EXPECT_DOUBLE_EQ(cell["points"].toDouble(), 20.25);
            EXPECT_EQ(cell["color"].toString(), "0000FF");
            EXPECT_EQ(cell["fill"].toString(), "A6CAF0");
        }
        const QStringList headerAlign = {"left", "centre", "centre", "centre"};
        const QStringList bodyAlign = {"left", "centre", "centre", "right"};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(back.header[size_t(c)]["align"].toString(), headerAlign[c]);
            EXPECT_EQ(back.body[size_t(c)]["align"].toString(), bodyAlign[c]);
        }
    }
}

TEST(SheetWriters, AnExistingFileIsReplacedWhole) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.") + format.name);
        // The old file is far larger than the new sheet, so a write that overwrote without
        // truncating would leave trailing bytes that break the read-back.
        put(path, QByteArray(100000, 'x'));

        format.write(path, table({{"A", "1", "张三", "一等奖"}}));

        const SheetReadBack back = readSheetBack(path);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.rows, (Rows{kHeader, {"A", "1", "张三", "一等奖"}}));
        // Only the target name may remain, so a writer that stages through a temporary or backup
        // file must remove it.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QFileInfo(path).fileName()});
    }
}

TEST(SheetWriters, AFailedWriteNamesFileAndCauseAndLeavesTheOldFile) {
    struct Case {
        const char* what;
        const char* format; // both when empty
        // Prepares the directory and returns the file to write.
        std::function<QString(const QString& dir, const char* ext)> target;
        SheetTable sheet;
        QString cause;
    };
    const SheetTable one = table({{"A", "1", "张三", "一等奖"}});
    const auto old = [](const QString& dir, const char* ext) {
        // Used by the cases that fail on content rather than location, so there is an old file
        // whose bytes must survive.
        const QString path = dir + "/winners." + ext;
        put(path, "old contents");
        return path;
    };
    const Case cases[] = {
        {"a folder in the way", "",
         [](const QString& dir, const char* ext) {
             const QString path = dir + "/winners." + ext;
             // A directory takes the file's own name, so opening the path for writing must fail.
             QDir(dir).mkdir(QFileInfo(path).fileName());
             return path;
         },
         one, "同名的文件夹占着这个位置"},
        {"a file where a folder should be", "",
         [](const QString& dir, const char* ext) {
             put(dir + "/notes", "a file");
             // The parent path runs through a regular file, so no folder can be created or entered
             // there.
             return dir + "/notes/sub/winners." + ext;
         },
         one, "是一个文件，不是文件夹"},
        {"a missing folder", "",
         [](const QString& dir, const char* ext) { return dir + "/gone/winners." + ext; }, one,
         "不存在"},
        {"more rows than the old format holds", "xls", old,
         table(Rows(size_t(kBiff4MaxRows + 1), QStringList{"A", "1", "张三", "一等奖"})),
         "最多能存 65534 行"},
        {"a cell too long, found halfway", "xlsx", old,
         table({{"A", "1", "张三", "一等奖"}, {"A", QString(40000, 'x'), "", ""}}),
         "超过 32767 个字符"},
    };
    for (const Case& c : cases) {
        for (const Format& format : kFormats) {
            // A non-empty format restricts the case to that writer.
            if (*c.format && QLatin1String(c.format) != QLatin1String(format.name))
                continue;
            SCOPED_TRACE(std::string(c.what) + ", " + format.name);
            QTemporaryDir dir;
            const QString path = c.target(dir.path(), format.name);
            const QStringList before =
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            // Captured before the write so that a failed write can be shown to leave the file
            // exactly as it was.
            const QByteArray oldBytes = contents(path);
            try {
                format.write(path, c.sheet);
                // Reached only if no exception is thrown; an exception of another type escapes the
                // loop and fails the test.
                ADD_FAILURE() << "the write succeeded";
            } catch (const FileError& e) {
                // The message must name the path with the platform's separators and carry the
                // case's cause text.
                EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(path))) << e.what();
                EXPECT_TRUE(e.text().contains(c.cause)) << e.what();
            }
            EXPECT_EQ(contents(path), oldBytes);
            // A failed write must leave no new entries behind, partial files included.
            EXPECT_EQ(
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                before);
        }
    }
}

} // namespace
