#pragma once

#include <QString>

namespace tombolix {

// The screen's look and the draw's options, kept in config.ini beside the
// program (section "config"). Each field is named by its key in the file;
// colours are 32-bit colour values as the file has them.
struct Settings {
    QString backImage;
    bool MusicOff = false; // the operator's switch for this run; not kept in the file
    bool IsBlank = false;
    QString PassWord;
    QString backSound;
    QString ATltle;
    int iTime = 0;
    QString titleFontName;
    int titleFontColor = 0;
    int titleFontSize = 0;
    int titleTop = 0;
    QString gdFontName;
    int gdFontColor = 0;
    int gdFontSize = 0;
    int gdTop = 0;
    bool gdShowCom = false;
    bool gdShowDept = false;
    QString AdFontName;
    int AdFontColor = 0;
    int AdFontSize = 0;
    QString AdFontName1;
    int AdFontColor1 = 0;
    int AdFontSize1 = 0;
    QString AdFontName2;
    int AdFontColor2 = 0;
    int AdFontSize2 = 0;
    int adTop = 0;
    int gdNumer = 0;
    int NumberTop = 0;
    int buttonTop = 0;
    int ShowX = 0;
    int ShowY = 0;
    int ShowW = 0;
    int ShowH = 0;
    int ShowR = 0;
    bool ShowNO = false;
    bool ShowDept = false;
    // The screen size the layout above was made on, in pixels; 0 when the
    // file does not say. Shown on another size the layout is scaled.
    int LayoutWidth = 0;
    int LayoutHeight = 0;
    // The screen the draw screen opens on: its name or its number from 1;
    // empty for the usual choice (the projector beside the laptop).
    QString DrawScreen;
    // The journal's fingerprint in a corner of the draw screen: its font and
    // its place in the layout's pixels; -1 puts it at the right or bottom
    // edge.
    QString fpFontName;
    int fpFontColor = 0;
    int fpFontSize = 0;
    int fpLeft = 0;
    int fpTop = 0;
    // Photos: the folder chosen for them (empty: "photos" beside the
    // program); the photo element's place and size in the layout's pixels
    // and its frame (0 square, 1 rounded, 2 circle); whether the winner
    // panel shows each winner's photo as a small card.
    QString PhotoFolder;
    int PhotoX = 0;
    int PhotoY = 0;
    int PhotoW = 0;
    int PhotoH = 0;
    int PhotoShape = 0;
    bool ShowPhotos = false;
    // The prize picture element's place and size.
    int PrizeX = 0;
    int PrizeY = 0;
    int PrizeW = 0;
    int PrizeH = 0;
    // A draw of many winners fixes all of them in one step once the names
    // have stopped rolling, each still recorded on its own (大批量时一次显示全部).
    bool BatchAtOnce = false;
    // The event's journal is marked under a witness passphrase the organiser
    // types at the program's start (见证口令, JournalWitness.h).
    bool WitnessKey = false;
    // How long a page of the winner panel stays before the next one, in
    // seconds (2 to 60).
    int PageSeconds = 6;
    // The hall's screen shows names and numbers with their middle replaced
    // (隐私保护, layout/NameMask.h); the operator's own views keep them whole.
    bool MaskNames = false;
    // How long the reveal of a winner of an item marked 压轴 lasts, in
    // seconds (revealSeconds keeps it within 3 to 15).
    int RevealSeconds = 6;
};

// The rolling length as the settings dialog shows it and a draw spins it:
// iTime within 5 to 50.
int shownCycleCount(int iTime);
// The rolling length from what the operator typed: the nearest whole number
// within 5 to 50; an empty or unreadable entry counts as 5.
int cycleCountFromText(const QString& text);

// The reveal's length as the settings dialog shows it and a draw takes it:
// RevealSeconds within 3 to 15.
constexpr int kShortestRevealSeconds = 3;
constexpr int kLongestRevealSeconds = 15;
int revealSeconds(int stored);

bool operator==(const Settings& a, const Settings& b);
inline bool operator!=(const Settings& a, const Settings& b) {
    return !(a == b);
}

// What ReadSettings() gives for a missing or empty config.ini.
Settings defaultSettings();

// Fills every field but MusicOff from config.ini in the program directory;
// missing or unreadable values take their defaults. Never fails on the file's
// content. Returns what the operator must be told, in Chinese: that a file
// over ProfileFile::kMaxFileSize was not read and what the next save does
// with it, or that a file there could not be read; empty otherwise.
QString ReadSettings(Settings& settings);

// Writes every field but MusicOff into config.ini with one atomic save,
// leaving the file's other lines alone. A file over ProfileFile::kMaxFileSize
// is kept whole beside it as config.ini.too-large.bak (-2, -3, ... when taken)
// and a new file written. Raises FileError "Unable to write to <full path>".
// Reading and writing both remove the copies that killed saves left behind.
void WriteSettings(const Settings& settings);

} // namespace tombolix
