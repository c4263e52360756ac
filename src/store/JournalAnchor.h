#pragma once

#include <QString>
#include <vector>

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
// "2026-01-20 19:42:05 +08:00　第 12 条　指纹 0123456789abcdef", followed by
// "　见证自第 2 条" while the journal is witnessed. A line that marks a break
// stands before the first fingerprint noted after a noted one went missing
// from the journal, so the file itself shows where the record was cut.
QString fingerprintsFile();

// What the file notes: its fingerprints in order, and whether a break was
// marked after the last one.
struct NotedFile {
    struct Noted {
        Fingerprint fingerprint;
        qint64 witnessFrom = 0; // the witness entry then; 0 when unwitnessed
    };
    std::vector<Noted> fingerprints;
    bool endsWithBreak = false;
};
NotedFile readNotedFile(const QString& path);

// Appends the fingerprint to the file unless its last line is that
// fingerprint already; when the last fingerprint noted is no longer in the
// journal, a line marking the break goes first. False when the file cannot
// be written.
bool noteFingerprint(Connection& connection, const QString& path, const Fingerprint& fingerprint);

// The last fingerprint written to the file; empty when there is none.
Fingerprint lastNotedFingerprint(const QString& path);

// Whether the journal still holds the fingerprint as the entry of its number.
bool holds(Connection& connection, const Fingerprint& fingerprint);

// Every fingerprint the file names, held against the journal: empty when the
// journal still holds each of them (or the file names none), else what the
// operator is told, in Chinese, naming the first one missing. Said at every
// start: a later fingerprint does not make up for an earlier one lost.
QString checkNotedFingerprint(Connection& connection, const QString& path);

// The file says the journal was witnessed, and the journal has no witness
// entry or another one: the earlier marks are gone. Empty when not so, else
// what the operator is told before a passphrase may be set anew.
QString checkNotedWitness(Connection& connection, const QString& path);

// The fingerprint now, noted in the program directory's fingerprints file;
// for every place that shows it. Empty when the file has no journal.
Fingerprint showFingerprint(Connection& connection);

} // namespace journal
} // namespace tombolix
