// The settings file's reader and writer, and the code page it is kept in.
#include "platform/Error.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <random>

using namespace tombolix;

// Failures show texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Closing the Qt namespace only after PrintTo keeps that printer beside QString, where
// googletest's argument-dependent lookup finds it and prints failing texts as text instead of
// bytes.
QT_END_NAMESPACE

namespace {

// No value written in these tests equals this text, so a read that fell back to its default can be
// told apart from a key whose value is empty.
const QString kDefault = QStringLiteral("<default>");
// These are the bytes encode() must give for kYaHei. Its first two bytes make one two-byte
// character, and the cutting tests below reuse them as that character.
const QByteArray kYaHeiGbk = QByteArrayLiteral("\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA");
const QString kYaHei = QStringLiteral("微软雅黑");
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, not in GBK
// This is the sequence kGrin must be written as. The four-byte length matters to the cutting
// tests, which must never end inside it.
const QByteArray kGrinGb18030 = QByteArrayLiteral("\x94\x39\xFC\x36");

// Plain ASCII passes through unchanged. Decoding both byte forms joined back to back must give
// both texts, so a two-byte and a four-byte character can follow each other.
TEST(TextCodec, WritesGbkCharactersAsGbkAndOthersAsFourByteSequences) {
    EXPECT_EQ(TextCodec::encode(kYaHei), kYaHeiGbk);
    EXPECT_EQ(TextCodec::encode(QStringLiteral("a1;=")), QByteArray("a1;="));
    EXPECT_EQ(TextCodec::encode(kGrin), kGrinGb18030);
    EXPECT_EQ(TextCodec::decode(kYaHeiGbk + kGrinGb18030), kYaHei + kGrin);
}

// Each case checks that one bad byte becomes one replacement character and decoding resumes at the
// very next byte. That is why "\x94\x39" yields a replacement followed by a readable "9" rather
// than swallowing both bytes.
TEST(TextCodec, DecodesBadBytesAsReplacementsOneByteAtATime) {
    const QString bad(QChar(0xFFFD));
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\x80"), bad},
        {QByteArray("a\377b"), "a" + bad + "b"},
        {QByteArray("x\xCE"), "x" + bad},       // lead byte at the end
        {QByteArray("\xCE "), bad + " "},       // lead byte, then no trail
        {QByteArray("\x94\x39"), bad + "9"},    // four-byte sequence cut short
        {QByteArray("\xA1\x7F"), bad + "\x7F"}, // no valid trail byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(TextCodec::decode(c.bytes), c.text);
    }
}

// The text is laid out as 'a' at byte 0, a two-byte character at bytes 1–2, a four-byte sequence
// at bytes 3–6 and 'z' at byte 7. So a max of 2 keeps only "a", and 3 to 6 keep three bytes. A max
// of 7 keeps seven bytes and still drops the 'z'.
TEST(TextCodec, LeftBytesNeverEndsInsideACharacter) {
    const QByteArray text = "a" + kYaHeiGbk.left(2) + kGrinGb18030 + "z";
    const struct {
        qsizetype max;
        QByteArray expected;
    } cases[] = {
        {0, ""},           {1, "a"},          {2, "a"},    {3, text.left(3)},
        {6, text.left(3)}, {7, text.left(7)}, {100, text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(TextCodec::leftBytes(text, c.max), c.expected);
    }
}

// Every test gets its own fresh QTemporaryDir, so files never carry over between tests. The
// helpers write and read raw bytes, with "<missing>" marking a file that could not be opened.
class ProfileFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("test.ini")) const {
        return dir.filePath(name);
    }
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray contents(const QString& name = QStringLiteral("test.ini")) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The returned ProfileFile has already read the bytes just put on disk, so reads and in-memory
    // writes can be checked against that exact content.
    ProfileFile loaded(const QByteArray& bytes) const {
        put(bytes);
        ProfileFile file(path());
        file.load();
        return file;
    }
    // Only FileError is caught. When f returns normally, the "<no error>" text makes any
    // startsWith or equality check on the message fail.
    static QString writeError(const std::function<void()>& f) {
        try {
            f();
        } catch (const FileError& e) {
            return e.text();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir dir;
};

// Section and key names match without regard to case and outer blanks. Values lose their outer
// blanks and tabs unless the whole value is wrapped in one pair of matching quotes, which are
// stripped once. A mismatched pair is kept as written. The first duplicate key wins, and a later
// section of the same name is never consulted. Lines before any section, comments and lines
// without '=' are ignored.
TEST_F(ProfileFileTest, ReadsStringsLikeTheWindowsFunctions) {
    const ProfileFile file = loaded("orphan=before any section\r\n"
                                    "; a comment=not a key\r\n"
                                    "[Config]\r\n"
                                    "  Name  =  value with  inner blanks \t\r\n"
                                    "quoted=\"  kept  \"\r\n"
                                    "single='x'\n"
                                    "mixed=\"x'\n"
                                    "twice=\"\"a\"\"\n"
                                    "empty=\n"
                                    "eq=a=b\n"
                                    "no equals sign here\n"
                                    "dup=first\n"
                                    "DUP=second\n"
                                    "[config]\n"
                                    "other=in the second section of the name\n"
                                    "[ Spaced ] trailing text\n"
                                    "k=last line without a line break");
    const struct {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"config", "name", "value with  inner blanks"},
        {" CONFIG ", "\tNAME ", "value with  inner blanks"},
        {"config", "quoted", "  kept  "},
        {"config", "single", "x"},
        {"config", "mixed", "\"x'"},
        {"config", "twice", "\"a\""},
        {"config", "empty", ""},
        {"config", "eq", "a=b"},
        {"config", "dup", "first"},
        {"config", "other", kDefault},
        {"config", "orphan", kDefault},
        {"config", "a comment", kDefault},
        {"config", "missing", kDefault},
        {"spaced", "K", "last line without a line break"},
        {"nowhere", "name", kDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(file.readString(c.section, c.key, kDefault), c.expected);
    }
}

// Case folding reaches beyond ASCII, so ω finds Ω and ä finds Ä. It does not drop accents, so a
// plain "apfel" misses the key.
TEST_F(ProfileFileTest, MatchesOtherScriptsWithoutRegardToCase) {
    // Ω is a GBK character; Ä is not, so it is four bytes on disk.
    const ProfileFile file = loaded(TextCodec::encode(QStringLiteral("[Ωmega]\r\nÄpfel=1\r\n")));
    EXPECT_EQ(file.readString(QStringLiteral("ωMEGA"), QStringLiteral("äPFEL"), kDefault), "1");
    EXPECT_EQ(file.readString(QStringLiteral("ωmega"), QStringLiteral("apfel"), kDefault),
              kDefault);
}

// Decimal values may carry a sign, outer blanks, leading zeros or quotes. Hex values, written with
// 0x or $, are read as an unsigned 32-bit number and reinterpreted as signed. For example,
// 0xFF000005 is 4278190085, and minus 2^32 that gives -16777211. Anything left unparsed, or
// outside 32 bits, keeps the default.
TEST_F(ProfileFileTest, ReadsIntegersAndFlags) {
    const struct {
        const char* value;
        qint32 expected;
    } cases[] = {
        {"42", 42},
        {" +42 ", 42},
        {"-7", -7},
        {"007", 7},
        {"\"12\"", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0xFF000005", -16777211},
        {"0xffffffff", -1},
        {"0X1A", 26},
        {"$FF", 255},
        {"-$10", -16},
        {"-0x10", -16},
        {"0x1", 1},
        {"0x00000000FF", 255},
        // Each of these keeps the default.
        {"", 77},
        {"0x", 77},
        {"$", 77},
        {"-", 77},
        {"abc", 77},
        {"12abc", 77},
        {"1 2", 77},
        {"1.5", 77},
        {"$G", 77},
        {"2147483648", 77},
        {"-2147483649", 77},
        {"99999999999999999999999", 77},
        {"0x100000000", 77},
        {"\xD9\xA3", 77}, // a digit of another script, in UTF-8 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const ProfileFile file = loaded(QByteArray("[s]\r\nk=") + c.value + "\r\n");
        EXPECT_EQ(file.readInteger("s", "k", 77), c.expected);
    }
    // Any nonzero integer reads as true and zero as false. A value that is not an integer leaves
    // the given default in place, whichever it is.
    const ProfileFile file = loaded("[s]\r\ntwo=2\r\nzero=0\r\nbad=abc\r\n");
    EXPECT_TRUE(file.readBoolean("s", "two", false));
    EXPECT_FALSE(file.readBoolean("s", "zero", true));
    EXPECT_TRUE(file.readBoolean("s", "bad", true));
    EXPECT_FALSE(file.readBoolean("s", "bad", false));
    EXPECT_TRUE(file.readBoolean("s", "missing", true));
}

// Values are capped at 2047 bytes. ASCII keeps exactly 2047 characters. The Chinese value keeps
// "ab" plus 1022 two-byte characters, 2 + 2044 = 2046 bytes, because one more character would need
// bytes 2047 and 2048.
TEST_F(ProfileFileTest, CutsLongValuesWithoutSplittingACharacter) {
    const QByteArray ascii(3000, 'a');
    QByteArray chinese = "ab";
    for (int i = 0; i < 1100; ++i)
        chinese += kYaHeiGbk.left(2);
    const ProfileFile file = loaded("[s]\nascii=" + ascii + "\nchinese=" + chinese + "\n");
    EXPECT_EQ(file.readString("s", "ascii", kDefault), QString(2047, 'a'));
    EXPECT_EQ(file.readString("s", "chinese", kDefault),
              "ab" + QString(1022, QChar(kYaHei[0]))); // 2046 bytes: a 2048th would split
}

// Only the line of the written key changes, and that line gets CRLF while every other line keeps
// its own break. A new key goes right after the section's last key line, ahead of blank and
// comment lines. A missing section is appended at the end, and an unfinished last line is ended
// before anything is added.
TEST_F(ProfileFileTest, WriteChangesOnlyTheLineOfItsKey) {
    const struct {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    } cases[] = {
        {"replaces in place, keeping the key's spelling and all else",
         "; head\n[other]\nIsBlank=5\n[CONFIG]\nISBLANK=0\n; note\nodd line\nZ=1\n", "config",
         "IsBlank", "1",
         "; head\n[other]\nIsBlank=5\n[CONFIG]\nISBLANK=1\r\n; note\nodd line\nZ=1\n"},
        {"keeps what stands before the value", "[s]\r\n  Key = old\r\n", "s", "key", "new",
         "[s]\r\n  Key =new\r\n"},
        {"replaces the first of duplicate keys and sections", "[s]\nk=1\nk=2\n[s]\nk=3\n", "s", "k",
         "9", "[s]\nk=9\r\nk=2\n[s]\nk=3\n"},
        {"adds after the section's last key", "[s]\na=1\n\n; tail\n[t]\nb=2\n", "S", "c", "3",
         "[s]\na=1\nc=3\r\n\n; tail\n[t]\nb=2\n"},
        {"adds right after a section with no keys", "[s]\n; only a note\n[t]\n", "s", "c", "3",
         "[s]\nc=3\r\n; only a note\n[t]\n"},
        {"ends an unfinished last line first", "[s]\na=1", "s", "b", "2", "[s]\na=1\r\nb=2\r\n"},
        {"ends a last line cut after its CR", "[s]\na=1\r", "s", "b", "2", "[s]\na=1\r\nb=2\r\n"},
        {"adds a missing section at the end", "[s]\na=1\n", "new", "k", "v",
         "[s]\na=1\n[new]\r\nk=v\r\n"},
        {"starts an empty file", "", "config", "k", "v", "[config]\r\nk=v\r\n"},
        {"writes line breaks in a value as blanks", "", "s", "k", "a\r\nb\nc\rd",
         "[s]\r\nk=a b c d\r\n"},
        {"writes a value's blanks as they are", "", "s", "pw", " 947 ", "[s]\r\npw= 947 \r\n"},
        {"writes text as GBK", "", "s", "font", kYaHei, "[s]\r\nfont=" + kYaHeiGbk + "\r\n"},
    };
    // The comparison uses bytes(), the in-memory content, so each case checks the edit itself
    // without a save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFile file = loaded(c.before);
        file.writeString(c.section, c.key, c.value);
        EXPECT_EQ(file.bytes(), c.after);
    }
}

TEST_F(ProfileFileTest, ValuesReadBackAsWritten) {
    ProfileFile file(path());
    file.load();
    file.writeString("s", "title", kGrin + kYaHei);
    file.writeString("s", "pw", "947 ");
    // Integers are written in decimal. So a colour that came from a hex value reads back as the
    // same signed number, not in its hex form.
    file.writeInteger("s", "colour", -16777211);
    file.writeBoolean("s", "on", true);
    file.writeBoolean("s", "off", false);
    file.writeString("s", "text", "two\nlines");
    file.save();

    ProfileFile again(path());
    again.load();
    EXPECT_EQ(again.readString("s", "title", kDefault), kGrin + kYaHei);
    EXPECT_EQ(again.readString("s", "pw", kDefault), "947"); // blanks at the ends drop on reading
    EXPECT_EQ(again.readInteger("s", "colour", 0), -16777211);
    EXPECT_TRUE(again.readBoolean("s", "on", false));
    EXPECT_FALSE(again.readBoolean("s", "off", true));
    EXPECT_EQ(again.readString("s", "text", kDefault), "two lines");
    EXPECT_EQ(contents(), "[s]\r\ntitle=" + kGrinGb18030 + kYaHeiGbk +
                              "\r\npw=947 \r\ncolour=-16777211\r\non=1\r\noff=0\r\n"
                              "text=two lines\r\n");
}

// Writes stay in memory until save(). The single file left in the directory shows that saving
// leaves no backup or temporary file behind.
TEST_F(ProfileFileTest, BatchTouchesTheDiskOnlyOnSave) {
    put("[s]\na=1\n");
    ProfileFile file(path());
    file.load();
    file.writeInteger("s", "a", 2);
    file.writeInteger("s", "b", 3);
    EXPECT_EQ(contents(), "[s]\na=1\n");
    file.save();
    EXPECT_EQ(contents(), "[s]\na=2\r\nb=3\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.ini"});
}

// Each one-shot call loads and writes the file on its own, so the three writes build on one
// another. Reading a file that does not exist returns the default and does not create it.
TEST_F(ProfileFileTest, OneShotFunctions) {
    writeProfileString(path(), "s", "t", "x");
    writeProfileInteger(path(), "s", "i", 0x7F);
    writeProfileBoolean(path(), "s", "b", true);
    EXPECT_EQ(readProfileString(path(), "S", "T", kDefault), "x");
    EXPECT_EQ(readProfileInteger(path(), "s", "i", 0), 127);
    EXPECT_TRUE(readProfileBoolean(path(), "s", "b", false));
    EXPECT_EQ(readProfileString(path("missing.ini"), "s", "t", kDefault), kDefault);
    EXPECT_FALSE(QFile::exists(path("missing.ini")));
}

// There are three targets that cannot be written: a path under an ordinary file, a path under
// missing directories, and a directory standing where the file should be. In each case the load
// still succeeds and reads defaults, and only the save fails.
TEST_F(ProfileFileTest, FileThatCannotBeWrittenRaisesItsFullPath) {
    put("not a directory", "plain");
    QDir(dir.path()).mkdir("folder.ini");
    const QString cases[] = {
        path("plain/test.ini"),
        path("no/such/dir/test.ini"),
        path("folder.ini"),
    };
    for (const QString& target : cases) {
        SCOPED_TRACE(target.toStdString());
        ProfileFile file(target);
        file.load();
        EXPECT_EQ(file.readString("s", "k", kDefault), kDefault);
        file.writeString("s", "k", "v");
        // The file's own message, then the cause in Chinese.
        // A folder in the file's place is not read, so it is never replaced.
        const QString expected = "Unable to write to " + target +
                                 (target.endsWith("folder.ini") ? "" : "\n无法保存文件");
        EXPECT_TRUE(writeError([&] { file.save(); }).startsWith(expected));
        EXPECT_TRUE(
            writeError([&] { writeProfileString(target, "s", "k", "v"); }).startsWith(expected));
    }
    // The ordinary file that stood in the way is left with its bytes unchanged.
    EXPECT_EQ(contents("plain"), "not a directory");
}

// A relative path is made absolute when the object is built, so the error text names the full
// place the save tried to write.
TEST_F(ProfileFileTest, RelativePathIsReportedInFull) {
    ProfileFile file(QStringLiteral("no-such-dir-here/x.ini"));
    EXPECT_TRUE(QDir::isAbsolutePath(file.path()));
    EXPECT_TRUE(file.path().endsWith("/no-such-dir-here/x.ini"));
    EXPECT_TRUE(
        writeError([&] { file.save(); }).startsWith("Unable to write to " + file.path() + "\n"));
}

// A file larger than kMaxFileSize loads as if it were empty. Saving then refuses with the bare
// path and no cause line, and the oversized file keeps every byte.
TEST_F(ProfileFileTest, OversizedFileReadsAsEmptyAndIsNeverReplaced) {
    const QByteArray big = "[s]\nk=v\n" + QByteArray(ProfileFile::kMaxFileSize, ';');
    put(big);
    ProfileFile file(path());
    file.load();
    EXPECT_EQ(file.readString("s", "k", kDefault), kDefault);
    file.writeString("s", "k", "w");
    EXPECT_EQ(writeError([&] { file.save(); }), "Unable to write to " + path());
    EXPECT_EQ(contents(), big);
}

// The fixed seed makes the noise the same on every run. A write must keep the whole noise as the
// file's start, add its own section after it, and read back through the one-shot reader.
TEST_F(ProfileFileTest, GarbageReadsAsDefaultsAndSurvivesAWrite) {
    std::mt19937 random(20240601);
    QByteArray noise(ProfileFile::kMaxFileSize / 2, Qt::Uninitialized);
    for (char& b : noise)
        b = static_cast<char>(random());
    ProfileFile file = loaded(noise);
    EXPECT_EQ(file.readString("config", "ATltle", kDefault), kDefault);
    EXPECT_EQ(file.readInteger("config", "iTime", 5), 5);
    file.writeString("config", "ATltle", "t");
    file.save();
    EXPECT_TRUE(contents().startsWith(noise));
    EXPECT_EQ(readProfileString(path(), "config", "ATltle", kDefault), "t");
}

// The section named by the long line is found by its full name. Its key's value comes back cut to
// the usual 2047 characters, and the short section after the huge lines still reads normally.
TEST_F(ProfileFileTest, HugeLinesAreReadThrough) {
    // Three such lines still make a file we take in.
    const QByteArray line(ProfileFile::kMaxFileSize / 4, 'x');
    const ProfileFile file = loaded(line + "\n[" + line + "]\nk=" + line + "\n[s]\nk=v\n");
    EXPECT_EQ(file.readString("s", "k", kDefault), "v");
    EXPECT_EQ(file.readString(QString(line), "k", kDefault), QString(2047, 'x'));
}

} // namespace
