// The settings record and its file, config.ini beside the program.
#include "platform/Error.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramDir.h"
#include "store/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
QT_END_NAMESPACE

namespace {

// Each test gets its own temporary folder, set as the program folder, so ReadSettings and
// WriteSettings resolve config.ini inside it and tests never see each other's files.
class SettingsTest : public ::testing::Test {
protected:
    // The override must be set before any read or write resolves the path. TearDown clears it with
    // an empty string so nothing later points into the folder, which QTemporaryDir deletes when
    // the fixture is destroyed.
    void SetUp() override { ProgramDir::setOverride(dir.path()); }
    void TearDown() override { ProgramDir::setOverride(QString()); }

    QString configPath() const { return dir.filePath("config.ini"); }
    // Truncate drops whatever an earlier put left, so each call writes the whole file. An ASSERT
    // failing here returns from this helper only, and the calling test goes on.
    void put(const QByteArray& bytes) const {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A missing file reads as the marker text <missing> rather than as empty bytes, so a
    // comparison with expected contents fails instead of matching an empty file.
    QByteArray contents() const {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Starts from a default-constructed Settings and drops the notice that ReadSettings returns.
    // Tests that check the notice call ReadSettings themselves.
    static Settings read() {
        Settings settings;
        ReadSettings(settings);
        return settings;
    }

    QTemporaryDir dir;
};

// The expected record is built field by field, so that both a read with no file and
// defaultSettings() are checked against the same literal values. Paths are the program folder with
// a trailing slash. titleFontColor is -16777211, which is 0xFF000005 read as a signed 32-bit
// number, as a case in the next test shows.
TEST_F(SettingsTest, MissingOrEmptyFileGivesTheDefaults) {
    const QString programDir = dir.path() + "/";
    const QString yaHei = QStringLiteral("微软雅黑");
    Settings expected;
    expected.backSound = programDir + "back.wma";
    expected.ATltle = "";
    expected.iTime = 5;
    expected.backImage = programDir + "backgroup.jpg";
    expected.titleTop = 10;
    expected.titleFontName = yaHei;
    expected.titleFontColor = -16777211;
    expected.titleFontSize = 25;
    expected.gdFontName = yaHei;
    expected.gdFontColor = 15780518;
    expected.gdFontSize = 60;
    expected.adTop = 10;
    expected.gdTop = 700;
    expected.gdNumer = 0;
    expected.AdFontName = yaHei;
    expected.AdFontColor = 16711680;
    expected.AdFontSize = 25;
    expected.AdFontName1 = yaHei;
    expected.AdFontColor1 = 255;
    expected.AdFontSize1 = 28;
    expected.AdFontName2 = yaHei;
    expected.AdFontColor2 = 255;
    expected.AdFontSize2 = 28;
    expected.IsBlank = true;
    expected.PassWord = "947";
    expected.gdShowCom = true;
    expected.gdShowDept = true;
    expected.NumberTop = 500;
    expected.buttonTop = 600;
    expected.ShowX = 100;
    expected.ShowY = 100;
    expected.ShowW = 100;
    expected.ShowH = 100;
    expected.ShowR = 4;
    expected.ShowNO = true; // the second read of showNo/ShowNO decides
    expected.ShowDept = false;
    expected.fpFontName = yaHei;
    expected.fpFontColor = 12632256;
    expected.fpFontSize = 10;
    expected.fpLeft = -1; // the lower right corner
    expected.fpTop = -1;
    expected.PhotoX = 760;
    expected.PhotoY = 100;
    expected.PhotoW = 210;
    expected.PhotoH = 270;
    expected.PhotoShape = 1;
    expected.PrizeX = 40;
    expected.PrizeY = 100;
    expected.PrizeW = 240;
    expected.PrizeH = 240;

    // Settings has == but no printer for gtest, so comparisons go through EXPECT_TRUE.
    EXPECT_TRUE(read() == expected);
    EXPECT_TRUE(defaultSettings() == expected);
    EXPECT_FALSE(QFile::exists(configPath())); // reading creates nothing
    // An empty file and a file with only another section both leave every field at its default,
    // because keys are taken from the config section alone.
    put("");
    EXPECT_TRUE(read() == expected);
    put("[other]\r\niTime=9\r\n");
    EXPECT_TRUE(read() == expected);
}

// ReadSettings keeps the value MusicOff had on entry rather than resetting it, while the default
// record has it off.
TEST_F(SettingsTest, ReadingLeavesMusicOffAlone) {
    Settings settings;
    settings.MusicOff = true;
    ReadSettings(settings);
    EXPECT_TRUE(settings.MusicOff);
    EXPECT_FALSE(defaultSettings().MusicOff);
}

// Member pointers let one table hold int, bool and QString fields, and each getter turns its field
// into text, bools as 0 or 1. Values that do not parse whole, such as 12abc, an empty value or a
// bare 0x, and numbers past the int range all keep the field's default rather than becoming 0.
// Keys match in any case, blanks around keys and values are dropped, and quotes keep inner blanks.
// Hex is written as 0x, 0X or $. "2" and "yes" give 1, which is also IsBlank's default. A
// 5000-character title is cut to 2047.
TEST_F(SettingsTest, ReadsValuesAsTheFileHasThem) {
    using Get = std::function<QString(const Settings&)>;
    const auto number = [](int Settings::*field) -> Get {
        return [field](const Settings& s) { return QString::number(s.*field); };
    };
    const auto flag = [](bool Settings::*field) -> Get {
        return [field](const Settings& s) { return QString::number(s.*field); };
    };
    const auto text = [](QString Settings::*field) -> Get {
        return [field](const Settings& s) { return s.*field; };
    };
    const struct {
        QByteArray line;
        Get get;
        QString expected;
    } cases[] = {
        {"iTime=8", number(&Settings::iTime), "8"},
        {"ITIME = 8 ", number(&Settings::iTime), "8"},
        {"iTime=abc", number(&Settings::iTime), "5"},
        {"iTime=12abc", number(&Settings::iTime), "5"},
        {"iTime=", number(&Settings::iTime), "5"},
        {"iTime=0x", number(&Settings::iTime), "5"},
        {"ShowX=99999999999", number(&Settings::ShowX), "100"},
        {"gdNumer=-3", number(&Settings::gdNumer), "-3"},
        {"RevealSeconds=9", number(&Settings::RevealSeconds), "9"},
        {"RevealSeconds=slow", number(&Settings::RevealSeconds), "6"},
        {"titleFontColor=0xFF000005", number(&Settings::titleFontColor), "-16777211"},
        {"gdFontColor=$FF", number(&Settings::gdFontColor), "255"},
        {"AdFontColor=0X1A", number(&Settings::AdFontColor), "26"},
        {"IsBlank=0", flag(&Settings::IsBlank), "0"},
        {"IsBlank=2", flag(&Settings::IsBlank), "1"},
        {"IsBlank=yes", flag(&Settings::IsBlank), "1"},
        {"ShowDept=1", flag(&Settings::ShowDept), "1"},
        {"showNo=0", flag(&Settings::ShowNO), "0"},
        {"SHOWNO=0", flag(&Settings::ShowNO), "0"},
        {"PassWord= 947 ", text(&Settings::PassWord), "947"},
        {"PassWord=", text(&Settings::PassWord), ""},
        {"ATltle=\"  Annual draw  \"", text(&Settings::ATltle), "  Annual draw  "},
        {"backImage=/pictures/hall.jpg", text(&Settings::backImage), "/pictures/hall.jpg"},
        {"ATltle=" + QByteArray(5000, 'x'), text(&Settings::ATltle), QString(2047, 'x')},
    };
    // Each case replaces the whole file with the config header and its one line. The trace shows
    // at most 60 bytes, so the long title case stays readable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.left(60).toStdString());
        put("[config]\r\n" + c.line + "\r\n");
        EXPECT_EQ(c.get(read()), c.expected);
    }
}

// Written into an empty folder, the file starts with the section header and holds one key per
// line, each ended by CR LF, in a fixed order. MusicOff is absent, and ShowNO goes out under the
// key showNo.
TEST_F(SettingsTest, NewFileHoldsEveryKeyOnceInWriteOrder) {
    WriteSettings(defaultSettings());
    const QByteArray file = contents();
    ASSERT_TRUE(file.startsWith("[config]\r\n"));
    QList<QByteArray> lines = file.split('\n');
    // Splitting on LF leaves an empty last piece only when the file ends with a line break, so
    // takeLast both removes it and checks it.
    ASSERT_TRUE(lines.takeLast().isEmpty()); // the last line is ended too
    QStringList keys;
    // mid(1) skips the header, and each key is the text before the first equals sign.
    for (const QByteArray& line : lines.mid(1)) {
        ASSERT_TRUE(line.endsWith('\r'));
        keys << QString::fromLatin1(line.left(line.indexOf('=')));
    }
    const QStringList expected = {
        "backSound",     "backImage",      "ATltle",        "iTime",        "showNo",
        "titleFontName", "titleFontColor", "titleFontSize", "gdFontName",   "gdFontColor",
        "gdFontSize",    "AdFontName",     "AdFontColor",   "AdFontSize",   "AdFontName1",
        "AdFontColor1",  "AdFontSize1",    "AdFontName2",   "AdFontColor2", "AdFontSize2",
        "IsBlank",       "PassWord",       "adTop",         "titleTop",     "gdTop",
        "gdNumer",       "gdShowCom",      "gdShowDept",    "NumberTop",    "buttonTop",
        "ShowX",         "ShowY",          "ShowW",         "ShowH",        "ShowR",
        "ShowDept",      "LayoutWidth",    "LayoutHeight",  "DrawScreen",   "fpFontName",
        "fpFontColor",   "fpFontSize",     "fpLeft",        "fpTop",        "PhotoFolder",
        "PhotoX",        "PhotoY",         "PhotoW",        "PhotoH",       "PhotoShape",
        "ShowPhotos",    "PrizeX",         "PrizeY",        "PrizeW",       "PrizeH",
        "BatchAtOnce",   "WitnessKey",     "PageSeconds",   "MaskNames",    "RevealSeconds",
    };
    EXPECT_EQ(keys, expected);
    // ShowNO, true by default, is written as 1, and titleFontColor as its signed decimal value.
    EXPECT_TRUE(file.contains("\r\nshowNo=1\r\n"));
    EXPECT_TRUE(file.contains("\r\ntitleFontColor=-16777211\r\n"));
    // Text goes out in the Chinese code page: 微软雅黑 as GBK.
    EXPECT_TRUE(file.contains("\r\ntitleFontName=\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA\r\n"));
    EXPECT_TRUE(read() == defaultSettings());
}

// Every field is set away from its default, using negative numbers, Chinese paths and a title with
// a character beyond the basic plane, so one write followed by one read proves each field
// round-trips.
TEST_F(SettingsTest, EveryFieldReadsBackAsWritten) {
    Settings settings = defaultSettings();
    settings.backImage = "/srv/pictures/大厅.jpg";
    settings.IsBlank = false;
    settings.PassWord = "s3cret";
    settings.backSound = "/srv/music/march.mp3";
    settings.ATltle = QString::fromUtf8("\xF0\x9F\x8E\x89 年会抽奖");
    settings.iTime = 12;
    settings.titleFontName = "SimHei";
    settings.titleFontColor = 0x00FF00;
    settings.titleFontSize = 40;
    settings.titleTop = -5;
    settings.gdFontName = "宋体";
    settings.gdFontColor = -1;
    settings.gdFontSize = 72;
    settings.gdTop = 650;
    settings.gdShowCom = false;
    settings.gdShowDept = false;
    settings.AdFontName = "黑体";
    settings.AdFontColor = 1;
    settings.AdFontSize = 30;
    settings.AdFontName1 = "楷体";
    settings.AdFontColor1 = 2;
    settings.AdFontSize1 = 31;
    settings.AdFontName2 = "仿宋";
    settings.AdFontColor2 = 3;
    settings.AdFontSize2 = 32;
    settings.adTop = 20;
    settings.gdNumer = 6;
    settings.NumberTop = 480;
    settings.buttonTop = 620;
    settings.ShowX = 11;
    settings.ShowY = 12;
    settings.ShowW = 1300;
    settings.ShowH = 14;
    settings.ShowR = 15;
    settings.ShowNO = false;
    settings.ShowDept = true;
    settings.LayoutWidth = 1920;
    settings.LayoutHeight = 1080;
    settings.DrawScreen = "HDMI-1";
    settings.fpFontName = "华文细黑";
    settings.fpFontColor = 65280;
    settings.fpFontSize = 14;
    settings.fpLeft = 12;
    settings.fpTop = 1040;
    settings.PhotoFolder = "D:/人事/照片";
    settings.PhotoX = 21;
    settings.PhotoY = 22;
    settings.PhotoW = 23;
    settings.PhotoH = 24;
    settings.PhotoShape = 2;
    settings.ShowPhotos = true;
    settings.PrizeX = 31;
    settings.PrizeY = 32;
    settings.PrizeW = 33;
    settings.PrizeH = 34;
    settings.BatchAtOnce = true;
    settings.WitnessKey = true;
    settings.PageSeconds = 9;
    settings.MaskNames = true;
    settings.RevealSeconds = 11;
    WriteSettings(settings);
    EXPECT_TRUE(read() == settings);
    // showNo=0 shows the flag written under its lower-case key, and the title's first character
    // takes four bytes in the file.
    EXPECT_TRUE(contents().contains("\r\nshowNo=0\r\n"));
    EXPECT_TRUE(contents().contains("\r\nATltle=\x94\x39\xBD\x35 ")); // U+1F389 in four bytes

    // MusicOff is the run's own and never goes to the file.
    settings.MusicOff = true;
    // Saving again with only MusicOff changed must leave the bytes unchanged.
    const QByteArray before = contents();
    WriteSettings(settings);
    EXPECT_EQ(contents(), before);
    EXPECT_FALSE(before.toLower().contains("musicoff"));
}

// The blank after the password reaches the file as written, but the reader trims values, so the
// same file reads back as 947.
TEST_F(SettingsTest, PasswordBlanksAreWrittenButNotReadBack) {
    Settings settings = defaultSettings();
    settings.PassWord = "947 ";
    WriteSettings(settings);
    EXPECT_TRUE(contents().contains("\r\nPassWord=947 \r\n"));
    EXPECT_EQ(read().PassWord, "947");
}

// The file holds a comment and another section first, then an upper-case section name and key, a
// comment line, a line with no equals sign, an unknown key and a later section, mostly with LF
// endings. Rewriting keeps those lines byte for byte. It updates ISBLANK in place, under its own
// spelling and with a CR LF ending. The keys the file lacked go inside the section, just before
// the later section.
TEST_F(SettingsTest, RewriteKeepsTheFilesOwnLines) {
    const QByteArray head = "; written by hand\r\n[other]\r\niTime=99\r\n";
    const QByteArray tail = "[later]\nkey=value\n";
    put(head + "[CONFIG]\nISBLANK=0\n; keep me\nunknown line\nExtra=kept\n" + tail);
    Settings settings = defaultSettings();
    settings.IsBlank = true;
    WriteSettings(settings);
    const QByteArray file = contents();
    EXPECT_TRUE(file.startsWith(head + "[CONFIG]\nISBLANK=1\r\n; keep me\nunknown line\n"
                                       "Extra=kept\n"));
    EXPECT_TRUE(file.endsWith("\r\n" + tail));
    // No second config section is added, and IsBlank is not written a second time under the other
    // spelling.
    EXPECT_EQ(file.count("[CONFIG]"), 1);
    EXPECT_FALSE(file.contains("\nIsBlank="));
    EXPECT_EQ(read().iTime, 5); // the other section's iTime is not ours
}

// A key counts only the first time it appears, whatever its case, and a repeated section under
// another spelling is ignored as a whole. So iTime stays 7 and the second section's ATltle is not
// read.
TEST_F(SettingsTest, DuplicatesCountTheirFirstOccurrence) {
    put("[config]\nIsBlank=0\nisblank=1\niTime=7\n[Config]\niTime=9\nATltle=second\n");
    const Settings settings = read();
    EXPECT_FALSE(settings.IsBlank);
    EXPECT_EQ(settings.iTime, 7);
    EXPECT_EQ(settings.ATltle, "");
}

// The fixed seed makes the noise the same on every run. Random bytes, one 900 KB line, and many
// blank lines followed by broken headers must each read as the defaults.
TEST_F(SettingsTest, GarbageFileReadsAsDefaults) {
    std::mt19937 random(7);
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    for (char& b : noise)
        b = static_cast<char>(random());
    put(noise);
    EXPECT_TRUE(read() == defaultSettings());
    put(QByteArray(900 * 1024, 'x'));
    EXPECT_TRUE(read() == defaultSettings());
    put(QByteArray(100000, '\n') + "[config\n=\n[]\n==\n[config]]\n");
    EXPECT_TRUE(read() == defaultSettings());
}

// The file is the section header, a title line and kMaxFileSize semicolons, so it is over the
// limit by those two lines. Reading it gives the defaults and a notice naming the full native
// path, the limit and the name the file will be kept under. The file itself stays until the next
// save.
TEST_F(SettingsTest, OversizedFileIsToldKeptWholeAndReplacedByTheNextSave) {
    const auto bytesOf = [this](const QString& name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const QByteArray big = "[config]\r\nATltle=x\r\n" + QByteArray(ProfileFile::kMaxFileSize, ';');
    put(big);
    Settings settings;
    const QString notice = ReadSettings(settings);
    EXPECT_TRUE(settings == defaultSettings());
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(configPath()))) << notice.toStdString();
    EXPECT_TRUE(notice.contains("超过 1 MB")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("“config.ini.too-large.bak”")) << notice.toStdString();

    // The save moves the oversized file aside byte for byte and writes a new one. After that,
    // reading gives no notice and the saved values.
    settings.ATltle = "年会";
    WriteSettings(settings);
    EXPECT_EQ(bytesOf("config.ini.too-large.bak"), big);
    Settings again;
    EXPECT_EQ(ReadSettings(again), "");
    EXPECT_TRUE(again == settings);

    // Another one later is kept beside the first.
    put(big + "2");
    Settings third;
    EXPECT_TRUE(ReadSettings(third).contains("“config.ini.too-large-2.bak”"));
    WriteSettings(settings);
    EXPECT_EQ(bytesOf("config.ini.too-large-2.bak"), big + "2");
    EXPECT_EQ(bytesOf("config.ini.too-large.bak"), big);
    EXPECT_TRUE(read() == settings);
}

// A folder named config.ini cannot be read, so the read returns the defaults and a notice. The
// save throws FileError and leaves the folder in place.
TEST_F(SettingsTest, UnreadableFileIsToldAndLeftAlone) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("config.ini"));
    Settings settings;
    const QString notice = ReadSettings(settings);
    EXPECT_TRUE(settings == defaultSettings());
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(configPath()))) << notice.toStdString();
    EXPECT_TRUE(notice.contains("无法读取：这是一个文件夹")) << notice.toStdString();
    try {
        WriteSettings(settings);
        ADD_FAILURE() << "a folder was written over";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().startsWith("Unable to write to ")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("这是一个文件夹，不是文件，没有改动它"))
            << e.text().toStdString();
    }
    EXPECT_TRUE(QFileInfo(configPath()).isDir());
}

// The killed copy is ten minutes old, while the ongoing copy keeps its time of creation. Only the
// first is removed, by a read and by a save alike. Names that differ in the base name, the leading
// dot or the ending are left.
TEST_F(SettingsTest, CopiesLeftByKilledSavesAreRemoved) {
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-600);
    const auto make = [this](const QString& name, const QDateTime& modified) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[config]\r\n");
        file.flush();
        // An invalid time leaves the modification time the file got on writing.
        if (modified.isValid()) {
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    };
    const QString killed = ".config.ini.0badf00d.tmp";
    const QString ongoing = ".config.ini.12345678.tmp"; // another save, this moment
    const QStringList notOurs = {".config.dll.0badf00d.tmp", "config.ini.tmp",
                                 ".config.ini.0badf00d.bak"};
    for (const QString& name : notOurs)
        make(name, longAgo);
    make(ongoing, QDateTime());
    const std::function<void()> steps[] = {[] { read(); },
                                           [] { WriteSettings(defaultSettings()); }};
    // The killed copy is made again before each step, because the step before removed it.
    for (const auto& step : steps) {
        make(killed, longAgo);
        step();
        EXPECT_FALSE(QFile::exists(dir.filePath(killed)));
        EXPECT_TRUE(QFile::exists(dir.filePath(ongoing)));
        for (const QString& name : notOurs)
            EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
    }
}

TEST_F(SettingsTest, UnwritableFileRaisesItsFullPath) {
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& programDir : {dir.filePath("plain/sub"), dir.filePath("missing/dir")}) {
        SCOPED_TRACE(programDir.toStdString());
        ProgramDir::setOverride(programDir);
        EXPECT_TRUE(read() == defaultSettings());
        QString error = "<no error>";
        try {
            WriteSettings(defaultSettings());
        } catch (const FileError& e) {
            error = e.text();
        }
        EXPECT_TRUE(
            error.startsWith("Unable to write to " + programDir + "/config.ini\n无法保存文件"))
            << error.toStdString();
    }
}

} // namespace
