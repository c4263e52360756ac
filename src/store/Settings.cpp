/*
 * Reads and writes the program's Settings against config.ini through ProfileFile, driven by one
 * table of keys. Each Key ties a key name to a pointer to a Settings member, held in a variant by
 * the member's type, together with its default. readKey and writeKey visit that variant to call
 * the matching typed read or write on the file. ReadSettings and WriteSettings first sweep stale
 * temporary copies and then load the file. A file flagged oversized is not read, and on a write it
 * is renamed aside before a fresh file is written. operator== and defaultSettings walk the same
 * table, so a row added there is read, written, defaulted and compared alike.
 */
#include "store/Settings.h"

#include "platform/Error.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <variant>

namespace tombolix {

namespace {

// Every key of the settings lives in this one section of the file.
const QString kSection = QStringLiteral("config");

QString configPath() {
    // Built at every use: tests and the program may point ProgramDir elsewhere.
    return ProgramDir::file(QStringLiteral("config.ini"));
}

// A save killed between writing its copy and renaming it over the file
// leaves the copy behind (".config.ini.<random>.tmp"). A copy untouched for a
// minute belongs to no save in progress, not even one of a second copy of the
// program in the same folder.
void removeLeftoverCopies() {
    // The cutoff is now minus 60 seconds, so a copy last modified 61 seconds ago is removed and
    // one modified 30 seconds ago is left for its save to finish.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Hidden and System are included so that dot-named copies, which count as hidden on Unix-like
    // systems, are listed at all. The pattern matches only copies of config.ini.
    const QFileInfoList copies = QDir(ProgramDir::path())
                                     .entryInfoList({QStringLiteral(".config.ini.*.tmp")},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    // A removal that fails is not reported; the next read or write sweeps again.
    for (const QFileInfo& copy : copies)
        if (copy.lastModified() < before)
            QFile::remove(copy.absoluteFilePath());
}

// Where an oversized settings file is kept when a save puts a file of the
// program's own in its place.
QString oversizedKeepPath() {
    // Takes the first free name in turn: config.ini.too-large.bak, then
    // config.ini.too-large-2.bak, -3 and so on.
    const QString base = configPath() + QStringLiteral(".too-large");
    QString path = base + QStringLiteral(".bak");
    // A dangling symlink gives exists() false but isSymLink() true, so a broken link also counts
    // as taken and is never renamed over.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = QStringLiteral("%1-%2.bak").arg(base, QString::number(n));
    return path;
}

QString oversizedNotice(const QString& path) {
    // The size is rounded up to whole kilobytes: 1024 bytes give 1 KB and 1025 bytes give 2 KB.
    const qint64 kilobytes = (QFileInfo(path).size() + 1023) / 1024;
    // The keep name in the text is the one free at this moment. If it is taken before the next
    // save, that save picks the next number.
    return QStringLiteral("设置文件“%1”有 %2 KB，超过 1 MB，不是本程序的设置文件，没有读取："
                          "屏幕按默认设置显示。\n下次保存设置时，这个文件改名为“%3”原样留存，"
                          "程序另写一个新的设置文件。")
        .arg(QDir::toNativeSeparators(path), QString::number(kilobytes),
             QFileInfo(oversizedKeepPath()).fileName());
}

// FieldOf<T> points to a Settings member of type T. The variant holds one of the three kinds, so a
// single table can describe text, number and flag fields together.
template <typename T> using FieldOf = T Settings::*;
using Field = std::variant<FieldOf<QString>, FieldOf<int>, FieldOf<bool>>;

// One row of the key table. defaultText is used only by text rows, and defaultNumber by number
// rows and, as 0 or 1, by flag rows.
struct Key {
    const char* name;
    Field field;
    const char* defaultText;
    int defaultNumber;
    bool inProgramDir; // the default text names a file beside the program
};

// The three builders leave the parts a kind does not use as nullptr or 0, so readKey never looks
// at them.
constexpr Key text(const char* name, FieldOf<QString> field, const char* defaultText,
                   bool inProgramDir = false) {
    return {name, field, defaultText, 0, inProgramDir};
}
constexpr Key number(const char* name, FieldOf<int> field, int defaultValue) {
    return {name, field, nullptr, defaultValue, false};
}
constexpr Key flag(const char* name, FieldOf<bool> field, bool defaultValue) {
    return {name, field, nullptr, defaultValue ? 1 : 0, false};
}

// Every key with its default, in the order the settings are read. "showNo"
// and "ShowNO" are one key (names are case-blind) read twice into ShowNO: the
// second read wins, so its default is in effect true.
constexpr Key kReadOrder[] = {
    text("backSound", &Settings::backSound, "back.wma", true),
    text("ATltle", &Settings::ATltle, ""),
    number("iTime", &Settings::iTime, 5),
    flag("showNo", &Settings::ShowNO, false),
    text("backImage", &Settings::backImage, "backgroup.jpg", true),
    number("titleTop", &Settings::titleTop, 10),
    text("titleFontName", &Settings::titleFontName, "微软雅黑"),
    number("titleFontColor", &Settings::titleFontColor, -16777211),
    number("titleFontSize", &Settings::titleFontSize, 25),
    text("gdFontName", &Settings::gdFontName, "微软雅黑"),
    number("gdFontColor", &Settings::gdFontColor, 15780518),
    number("gdFontSize", &Settings::gdFontSize, 60),
    number("adTop", &Settings::adTop, 10),
    number("gdTop", &Settings::gdTop, 700),
    number("gdNumer", &Settings::gdNumer, 0),
    text("AdFontName", &Settings::AdFontName, "微软雅黑"),
    number("AdFontColor", &Settings::AdFontColor, 16711680),
    number("AdFontSize", &Settings::AdFontSize, 25),
    text("AdFontName1", &Settings::AdFontName1, "微软雅黑"),
    number("AdFontColor1", &Settings::AdFontColor1, 255),
    number("AdFontSize1", &Settings::AdFontSize1, 28),
    text("AdFontName2", &Settings::AdFontName2, "微软雅黑"),
    number("AdFontColor2", &Settings::AdFontColor2, 255),
    number("AdFontSize2", &Settings::AdFontSize2, 28),
    flag("IsBlank", &Settings::IsBlank, true),
    text("PassWord", &Settings::PassWord, "947"),
    flag("gdShowCom", &Settings::gdShowCom, true),
    flag("gdShowDept", &Settings::gdShowDept, true),
    number("NumberTop", &Settings::NumberTop, 500),
    number("buttonTop", &Settings::buttonTop, 600),
    number("ShowX", &Settings::ShowX, 100),
    number("ShowY", &Settings::ShowY, 100),
    number("ShowW", &Settings::ShowW, 100),
    number("ShowH", &Settings::ShowH, 100),
    number("ShowR", &Settings::ShowR, 4),
    flag("ShowNO", &Settings::ShowNO, true),
    flag("ShowDept", &Settings::ShowDept, false),
    number("LayoutWidth", &Settings::LayoutWidth, 0),
    number("LayoutHeight", &Settings::LayoutHeight, 0),
    text("DrawScreen", &Settings::DrawScreen, ""),
    text("fpFontName", &Settings::fpFontName, "微软雅黑"),
    number("fpFontColor", &Settings::fpFontColor, 12632256),
    number("fpFontSize", &Settings::fpFontSize, 10),
    number("fpLeft", &Settings::fpLeft, -1),
    number("fpTop", &Settings::fpTop, -1),
    text("PhotoFolder", &Settings::PhotoFolder, ""),
    number("PhotoX", &Settings::PhotoX, 760),
    number("PhotoY", &Settings::PhotoY, 100),
    number("PhotoW", &Settings::PhotoW, 210),
    number("PhotoH", &Settings::PhotoH, 270),
    number("PhotoShape", &Settings::PhotoShape, 1),
    flag("ShowPhotos", &Settings::ShowPhotos, false),
    number("PrizeX", &Settings::PrizeX, 40),
    number("PrizeY", &Settings::PrizeY, 100),
    number("PrizeW", &Settings::PrizeW, 240),
    number("PrizeH", &Settings::PrizeH, 240),
    flag("BatchAtOnce", &Settings::BatchAtOnce, false),
    flag("WitnessKey", &Settings::WitnessKey, false),
    number("PageSeconds", &Settings::PageSeconds, 6),
    flag("MaskNames", &Settings::MaskNames, false),
    number("RevealSeconds", &Settings::RevealSeconds, 6),
};

// The order the settings are written in, by key name (each found above).
// ShowNO goes out twice under its two spellings; the second write lands on
// the line of the first, so the file keeps one "showNo" line.
constexpr const char* kWriteOrder[] = {
    "backSound",     "backImage",      "ATltle",        "iTime",        "showNo",
    "titleFontName", "titleFontColor", "titleFontSize", "gdFontName",   "gdFontColor",
    "gdFontSize",    "AdFontName",     "AdFontColor",   "AdFontSize",   "AdFontName1",
    "AdFontColor1",  "AdFontSize1",    "AdFontName2",   "AdFontColor2", "AdFontSize2",
    "IsBlank",       "PassWord",       "adTop",         "titleTop",     "gdTop",
    "gdNumer",       "gdShowCom",      "gdShowDept",    "NumberTop",    "buttonTop",
    "ShowX",         "ShowY",          "ShowW",         "ShowH",        "ShowR",
    "ShowNO",        "ShowDept",       "LayoutWidth",   "LayoutHeight", "DrawScreen",
    "fpFontName",    "fpFontColor",    "fpFontSize",    "fpLeft",       "fpTop",
    "PhotoFolder",   "PhotoX",         "PhotoY",        "PhotoW",       "PhotoH",
    "PhotoShape",    "ShowPhotos",     "PrizeX",        "PrizeY",       "PrizeW",
    "PrizeH",        "BatchAtOnce",    "WitnessKey",    "PageSeconds",  "MaskNames",
    "RevealSeconds",
};

// An exact, case-sensitive comparison usable while compiling, so "showNo" and "ShowNO" stay two
// distinct rows here. It walks while the characters agree, and the names are equal only when both
// end at the same place.
constexpr bool sameName(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Returns the first row with exactly that name, or -1. For example, "showNo" gives row 3 and
// "ShowNO" gives row 35.
constexpr int readIndex(const char* name) {
    for (int i = 0; i < int(std::size(kReadOrder)); ++i)
        if (sameName(kReadOrder[i].name, name))
            return i;
    return -1;
}

// Both lists hold the same keys, checked while compiling.
constexpr bool sameKeys() {
    // Equal length, every written name found as a row, and every row written: a key added to only
    // one list stops the build at the static_assert.
    if (std::size(kReadOrder) != std::size(kWriteOrder))
        return false;
    for (const char* name : kWriteOrder)
        if (readIndex(name) < 0)
            return false;
    for (const Key& key : kReadOrder) {
        bool written = false;
        for (const char* name : kWriteOrder)
            written = written || sameName(name, key.name);
        if (!written)
            return false;
    }
    return true;
}
static_assert(sameKeys(), "every key is read and written");

// A text default marked inProgramDir has ProgramDir::path() put in front of it, so "back.wma"
// names a file beside the program. A flag default is true exactly when defaultNumber is nonzero.
void readKey(const ProfileFile& file, const Key& key, Settings& settings) {
    const QString name = QLatin1String(key.name);
    std::visit(
        [&](auto field) {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, FieldOf<QString>>) {
                QString fallback = QString::fromUtf8(key.defaultText);
                if (key.inProgramDir)
                    fallback.prepend(ProgramDir::path());
                settings.*field = file.readString(kSection, name, fallback);
            } else if constexpr (std::is_same_v<F, FieldOf<int>>) {
                settings.*field = file.readInteger(kSection, name, key.defaultNumber);
            } else {
                settings.*field = file.readBoolean(kSection, name, key.defaultNumber != 0);
            }
        },
        key.field);
}

// The same dispatch as readKey in reverse. The member's type alone picks writeString, writeInteger
// or writeBoolean.
void writeKey(ProfileFile& file, const Key& key, const Settings& settings) {
    const QString name = QLatin1String(key.name);
    std::visit(
        [&](auto field) {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, FieldOf<QString>>)
                file.writeString(kSection, name, settings.*field);
            else if constexpr (std::is_same_v<F, FieldOf<int>>)
                file.writeInteger(kSection, name, settings.*field);
            else
                file.writeBoolean(kSection, name, settings.*field);
        },
        key.field);
}

// Rows are read in table order. Of the two ShowNO rows, the later one (default true) therefore
// decides the field.
void readFrom(const ProfileFile& file, Settings& settings) {
    for (const Key& key : kReadOrder)
        readKey(file, key, settings);
}

} // namespace

// MusicOff has no row in the table, so it is compared on its own. Every other field is compared
// through its row, and ShowNO is compared twice.
bool operator==(const Settings& a, const Settings& b) {
    if (a.MusicOff != b.MusicOff)
        return false;
    for (const Key& key : kReadOrder) {
        const bool same = std::visit([&](auto field) { return a.*field == b.*field; }, key.field);
        if (!same)
            return false;
    }
    return true;
}

// The unloaded file has no lines, so every readKey falls back to its default, which matches what a
// missing config.ini gives.
Settings defaultSettings() {
    Settings settings;
    readFrom(ProfileFile(configPath()), settings); // never loaded, so empty
    return settings;
}

// The fields are filled before the file's state is looked at, so the caller always gets a complete
// Settings even when a notice comes back. The oversized case is checked first, so at most one
// notice is returned. MusicOff is left as the caller had it.
QString ReadSettings(Settings& settings) {
    removeLeftoverCopies();
    ProfileFile file(configPath());
    file.load();
    readFrom(file, settings);
    if (file.oversized())
        return oversizedNotice(file.path());
    if (!file.unreadable().isEmpty())
        return QStringLiteral("设置文件“%1”无法读取：%2。屏幕按默认设置显示，保存设置时也不会"
                              "改动这个文件。请排除问题后重新启动程序。")
            .arg(QDir::toNativeSeparators(file.path()), file.unreadable());
    return QString();
}

void WriteSettings(const Settings& settings) {
    removeLeftoverCopies();
    ProfileFile file(configPath());
    file.load();
    // Never read, so never replaced: it is kept whole under another name,
    // and put back when the new file cannot be written.
    QString keptAt;
    // The oversized file is moved aside before any key is written. The reload then reads the path
    // afresh, where that file no longer stands.
    if (file.oversized()) {
        keptAt = oversizedKeepPath();
        // If the rename fails, nothing has been changed and FileError names the keep file that
        // could not be made.
        if (!QFile::rename(file.path(), keptAt))
            throw FileError(QStringLiteral("Unable to write to %1\n设置文件超过 1 MB，"
                                           "无法改名为“%2”留存，没有改动。")
                                .arg(file.path(), QFileInfo(keptAt).fileName()));
        file.load();
    }
    // Writes follow kWriteOrder. readIndex maps each name to its row and cannot give -1 here,
    // because the static_assert checked every name.
    for (const char* name : kWriteOrder)
        writeKey(file, kReadOrder[readIndex(name)], settings);
    // When the save fails, the kept oversized file is renamed back to config.ini before the same
    // FileError goes on to the caller.
    try {
        file.save();
    } catch (const FileError&) {
        if (!keptAt.isEmpty())
            QFile::rename(keptAt, file.path());
        throw;
    }
}

namespace {
// The bounds of the rolling length, shared by shownCycleCount and cycleCountFromText.
constexpr int kMinCycles = 5;
constexpr int kMaxCycles = 50;
} // namespace

// For example, a stored iTime of 3 shows as 5 and one of 80 shows as 50.
int shownCycleCount(int iTime) {
    return std::clamp(iTime, kMinCycles, kMaxCycles);
}

// For example, a stored 0 gives 3 seconds and a stored 20 gives 15.
int revealSeconds(int stored) {
    return std::clamp(stored, kShortestRevealSeconds, kLongestRevealSeconds);
}

// Decimals are accepted: " 12.5 " is trimmed, read as 12.5 and rounded half away from zero to 13,
// while "1e9" is clamped to 50. Clamping before lround keeps the result within int range.
int cycleCountFromText(const QString& text) {
    bool ok = false;
    const double typed = text.trimmed().toDouble(&ok);
    // Unreadable text, empty text and a reading that is infinite or NaN all give the smallest
    // length.
    if (!ok || !std::isfinite(typed))
        return kMinCycles;
    return int(std::lround(std::clamp(typed, double(kMinCycles), double(kMaxCycles))));
}

} // namespace tombolix
