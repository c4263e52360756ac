#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tombolix {

class Connection;

namespace journal {

// What the journal says of an event file: whether its chain holds and
// AwardList is exactly what its winners, removals, absences and
// initialisations leave.
struct Verdict {
    bool ok = false;
    int entries = 0;
    // The first 16 hex digits of the last entry's hash.
    QString fingerprint;
    // Where the check failed: the entry's number, 0 when the fault is not in
    // one entry (AwardList, a missing journal); and why, in Chinese.
    qint64 brokenAt = 0;
    QString reason;
    // The winners AwardList already held when the journal began: a journal
    // started over a file that had been drawn from (more in verdictText).
    int winnersAtStart = 0;
    // The lists as found changed outside the program, each with its entry,
    // time and what changed.
    QStringList externalChanges;
    // The white and black lists where they stand otherwise than the journal
    // last recorded them (changed since with another tool), one line each.
    QStringList listChanges;
    // Why the employee list was not held against the journal: it holds no
    // digest of the list as it stands (an older program's journal); empty
    // when it was held against it.
    QString employeesNotCovered;
    // A fingerprint noted earlier (verify's `expected`): the entry whose hash
    // it is, 0 when none is, and that entry's time.
    QString expected;
    qint64 expectedEntry = 0;
    QString expectedAt;
    // The journal's witness entry, 0 when it has none; whether the marks
    // from there on were checked with the passphrase given.
    qint64 witnessFrom = 0;
    bool witnessChecked = false;
};

// What verify is asked besides the file: a fingerprint noted earlier, which
// must be the start of the hash of one of the chain's entries.
// And the witness passphrase, when one was given: the marks of a witnessed
// journal are then checked, and a journal without its witness entry fails.
struct VerifyRequest {
    QString expected;
    std::optional<QString> witness;
};

// Whether a text can stand for a noted fingerprint: 16 to 64 hex digits.
bool isFingerprint(const QString& text);

// What a person reads: "OK ..." or where and why it breaks, and on lines of
// their own the noted fingerprint's entry and the winners the journal began
// over.
QString verdictText(const Verdict& verdict);
// "日志开始时已有 N 名中奖者 ...", empty when the journal began over none.
QString startedOverWinners(const Verdict& verdict);

// The results of the draw as the journal tells them, for the printed report.
struct RecordedWinner {
    QString number;
    QString name;
    QString company;
    QString department;
    QString at; // empty for a winner recorded before the journal began
    bool fromWhiteList = false;
};
struct RecordedRemoval {
    QString number;
    QString name;
    QString at;
};
// A winner marked absent, and who was drawn again for the place (empty
// until the re-draw has been made).
struct RecordedAbsence {
    QString number;
    QString name;
    QString at;
    QString redrawnNumber;
    QString redrawnName;
};
struct RecordedItem {
    int recNo = 0;
    QString name;
    QString prize;
    int total = 0;
    std::vector<RecordedWinner> winners;   // in the order they were drawn
    std::vector<RecordedRemoval> removals; // since the last initialisation
    std::vector<RecordedAbsence> absences; // likewise, in the order marked
    // Who may win it as the journal last recorded (AwardRange::describe);
    // empty when everyone may.
    QString range;
};
// An initialisation and the winners it erased, each under its item's name.
struct RecordedReset {
    QString at;
    struct Erased {
        QString itemName;
        RecordedWinner winner;
    };
    std::vector<Erased> erased;
};
struct EventRecord {
    Verdict verdict;
    // Prize items in drawing order as the journal records them (AwardItem
    // only for a journal from before it recorded them); winners of an item
    // no longer there come last under an item of their own.
    std::vector<RecordedItem> items;
    QString lastReset; // the time of the last initialisation, empty for none
    std::vector<RecordedReset> resets;
    // The title the journal last recorded; null when it recorded none.
    QString title;
};

Verdict verify(Connection& connection, const VerifyRequest& request = {});
EventRecord eventRecord(Connection& connection);

} // namespace journal
} // namespace tombolix
