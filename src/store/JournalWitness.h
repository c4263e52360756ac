#pragma once

#include <QByteArray>
#include <QString>

namespace tombolix {

class Connection;

// The witness key of an event that wants one. Anyone who has the file has
// its key and can learn how the chain's hashes are made, so the hashes alone
// let a careful forger rebuild the whole journal. With a witness passphrase
// typed by the organiser at the start of the event, every entry from then on
// also carries a mark: an HMAC-SHA-256, under a key derived from the
// passphrase, of the mark before it and the entry's hash. Only someone who
// knows the passphrase can extend or rebuild that chain of marks.
//
// The marks stand in a table of their own (JournalWitness: RecNo, Mac); the
// salt, the iteration count and a verifier of the passphrase stand in the
// journal's "witness" entry, the first marked one. A journal that has that
// entry stays marked: every later entry needs the key, whatever the
// settings say.
namespace journal {

inline const QString kWitnessTable = QStringLiteral("JournalWitness");

// The key derivation: PBKDF2-HMAC-SHA256, its work kept in the witness
// entry so a later program can ask more of it.
constexpr int kWitnessIterations = 200000;

QByteArray deriveWitnessKey(const QString& passphrase, const QByteArray& salt, int iterations);
// The same, on a worker while the event loop keeps turning (a window shows).
QByteArray deriveWitnessKeyTurning(const QString& passphrase, const QByteArray& salt,
                                   int iterations);

// The mark of an entry: of the mark before it (empty for the witness entry
// itself) and the entry's hash. Hex.
QString witnessMark(const QByteArray& key, const QString& previousMark, const QString& hash);

// What the witness entry holds.
struct WitnessParameters {
    QByteArray salt;
    int iterations = 0;
    QString verifier; // hex
};
// Read from the witness entry's body; iterations 0 when the body is not one.
WitnessParameters witnessParameters(const QString& body);
// The verifier a key gives: a passphrase is right when its key gives the
// entry's verifier.
QString witnessVerifier(const QByteArray& key);

// The number of the journal's witness entry; 0 when the journal has none.
qint64 witnessEntry(Connection& connection);

// Begins the marked chain with a witness entry and a new salt, and holds the
// key for this file until the program ends.
void beginWitness(Connection& connection, const QString& passphrase);

// Holds the key of a passphrase for this file when it is the right one for
// its witness entry; false (nothing held) when it is not.
bool takeWitness(Connection& connection, const QString& passphrase);

// Whether a key is held for this connection's file.
bool holdsWitnessKey(Connection& connection);
// Forgets every key held (a test's fresh start).
void forgetWitnessKeys();

// Adds the mark of an entry just written, within the entry's transaction;
// nothing when the journal is not marked. Raises Error when it is and no
// key is held: the entry would then stand unmarked.
void markEntry(Connection& connection, qint64 recNo, const QString& hash);

// Where the mark chain ends, held against the key: empty when the last
// entry carries the mark the key gives it, else what the operator is told.
QString checkLastMark(Connection& connection);

// At the program's start (or when the witness is switched on): asks for the
// passphrase of a marked journal until it is right, or, when `wanted` and the
// journal is not yet marked, has the organiser choose one (typed twice) and
// begins the marked chain. False when the organiser cancels: the caller then
// does not use the file (or leaves the witness off), so no winner can be drawn
// without its mark while the witness is on. Nothing is asked of a file that
// cannot be written, or of an unmarked one when not `wanted`.
bool openWitness(Connection& connection, bool wanted);

// What the program says when the passphrase was not typed at its start.
QString witnessCancelledText();

} // namespace journal
} // namespace tombolix
