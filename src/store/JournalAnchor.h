#pragma once

#include <QString>

namespace tombolix {

class Connection;

// Anchors of the journal outside its file. Everything inside the file can be
// rebuilt by someone who knows how the chain is made; a fingerprint noted
// elsewhere (on paper, in a photo of the screen, in the fingerprints file
// taken away on a USB stick) cannot. verify's `expected` holds a file
// against one of them.
namespace journal {

// The last entry of the journal: the first 16 hex digits of its hash, its
// number (the journal's length) and its time. Empty when there is none.
struct Fingerprint {
    QString fingerprint;
    qint64 entries = 0;
    QString at;
    bool isEmpty() const { return fingerprint.isEmpty(); }
};

Fingerprint currentFingerprint(Connection& connection);

// The text a person reads and notes: "日志指纹 XXXXXXXXXXXXXXXX（第 N 条）".
QString fingerprintText(const Fingerprint& fingerprint);

// The fingerprints file beside the event's file: config.fingerprints.txt in
// the program directory. UTF-8, one line per fingerprint shown:
// "2026-01-20 19:42:05 +08:00　第 12 条　指纹 0123456789abcdef".
QString fingerprintsFile();

// Appends the fingerprint to the file unless its last line is that
// fingerprint already; false when the file cannot be written.
bool noteFingerprint(const QString& path, const Fingerprint& fingerprint);

// The last fingerprint written to the file; empty when there is none.
Fingerprint lastNotedFingerprint(const QString& path);

// The last fingerprint the file names, held against the journal: empty when
// the journal still holds it as the entry of that number (or the file names
// none), else what the operator is told, in Chinese.
QString checkNotedFingerprint(Connection& connection, const QString& path);

// The fingerprint now, noted in the program directory's fingerprints file;
// for every place that shows it. Empty when the file has no journal.
Fingerprint showFingerprint(Connection& connection);

} // namespace journal
} // namespace tombolix
