/*
 * Guards the journal with a key derived from a passphrase: each entry's hash is chained into an
 * HMAC-SHA256 mark stored in the JournalWitness table. openWitness runs when a writable connection
 * with a journal opens. It either sets a new passphrase, which beginWitness turns into a salted
 * PBKDF2 key and a witness entry holding the salt, iteration count and verifier, or asks for the
 * existing one until takeWitness matches the verifier. The key lives only in a process-wide map
 * keyed by the database file name. markEntry refuses to write when a witness table exists but no
 * key is held, and checkLastMark recomputes the newest entry's mark.
 */
#include "store/JournalWitness.h"

#include "platform/Database.h"
#include "platform/MessageBox.h"
#include "store/Journal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QThread>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace tombolix::journal {

namespace {

const QString kCaption = QStringLiteral("见证口令");

// The keys typed this run, by the file they are for: a second connection to
// the same file (the setup dialog's) marks its entries with the same key.
std::map<QByteArray, QByteArray>& heldKeys() {
    // A function-local static, created on first use and shared by every caller until
    // forgetWitnessKeys clears it. It is keyed by the path sqlite3 reports for the main database.
    static std::map<QByteArray, QByteArray> keys;
    return keys;
}

QByteArray fileOf(Connection& connection) {
    return QByteArray(sqlite3_db_filename(connection.handle(), "main"));
}

// collate nocase makes the name test case-insensitive. A missing table means entries are not
// marked.
bool tableThere(Connection& connection) {
    Query table(connection, QStringLiteral("select count(*) from sqlite_master where type = "
                                           "'table' and name = 'JournalWitness' collate nocase"));
    table.open();
    return table.scalarInteger() > 0;
}

QString entryBody(Connection& connection, qint64 recNo) {
    Query entry(connection, QStringLiteral("select Body from Journal where RecNo = %1").arg(recNo));
    entry.open();
    return entry.isEmpty() ? QString() : entry.value(0).toString();
}

QString markOf(Connection& connection, qint64 recNo) {
    Query mark(connection,
               QStringLiteral("select Mac from JournalWitness where RecNo = %1").arg(recNo));
    mark.open();
    // An absent row yields an empty string, which serves as the previous mark when no mark is
    // stored for the entry before.
    return mark.isEmpty() ? QString() : mark.value(0).toString();
}

} // namespace

QByteArray deriveWitnessKey(const QString& passphrase, const QByteArray& salt, int iterations) {
    // Derives 32 bytes, the size of a SHA-256 digest, from the UTF-8 passphrase.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, passphrase.toUtf8(), salt,
                                              iterations, 32);
}

QByteArray deriveWitnessKeyTurning(const QString& passphrase, const QByteArray& salt,
                                   int iterations) {
    // A fraction of a second to a few seconds of work by design.
    QByteArray key;
    // The captures by reference stay valid because the loop below returns only after the worker
    // finishes. Meanwhile events are processed every 20 ms, so the window keeps responding.
    std::unique_ptr<QThread> worker(QThread::create([&key, &passphrase, &salt, iterations] {
        key = deriveWitnessKey(passphrase, salt, iterations);
    }));
    worker->start();
    while (!worker->wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents();
    return key;
}

QString witnessMark(const QByteArray& key, const QString& previousMark, const QString& hash) {
    // The mark is the hex HMAC-SHA256, under the key, of the previous mark, a newline and the
    // hash. Because each mark takes in the one before it, changing any entry changes every later
    // mark.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash((previousMark + QLatin1Char('\n') + hash).toUtf8(), key,
                                         QCryptographicHash::Sha256)
            .toHex());
}

QString witnessVerifier(const QByteArray& key) {
    // A mark over a fixed text with no previous mark. Stored in the witness entry, it lets a typed
    // passphrase be tested without the passphrase or the key being kept.
    return witnessMark(key, QString(), QStringLiteral("Tombolix witness passphrase"));
}

WitnessParameters witnessParameters(const QString& body) {
    const QJsonObject o = QJsonDocument::fromJson(body.toUtf8()).object();
    // Any other kdf name yields default parameters, which takeWitness rejects through its
    // iteration test.
    if (o.value(QStringLiteral("kdf")).toString() != QLatin1String("PBKDF2-HMAC-SHA256"))
        return {};
    return {QByteArray::fromHex(o.value(QStringLiteral("salt")).toString().toLatin1()),
            o.value(QStringLiteral("iterations")).toInt(),
            o.value(QStringLiteral("verifier")).toString()};
}

qint64 witnessEntry(Connection& connection) {
    if (!exists(connection))
        return 0;
    // The earliest witness entry is the one whose parameters count; 0 means no witness is in use.
    Query entry(connection,
                QStringLiteral("select RecNo from Journal where Kind = '%1' order by RecNo limit 1")
                    .arg(kind::kWitness));
    entry.open();
    return entry.isEmpty() ? 0 : entry.value(0).toLongLong();
}

void beginWitness(Connection& connection, const QString& passphrase) {
    // Each new passphrase gets a fresh 16-byte salt from the system generator.
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = deriveWitnessKeyTurning(passphrase, salt, kWitnessIterations);
    // The slow derivation is done before the transaction begins. The table creation and the
    // witness entry are then committed together.
    Transaction transaction(connection);
    if (!tableThere(connection))
        connection.executeScript(QStringLiteral(
            "create table JournalWitness (RecNo integer primary key, Mac text not null);"));
    // The key is held before the witness entry is appended, so a mark made for that entry finds
    // it.
    heldKeys()[fileOf(connection)] = key;
    appendWitness(connection,
                  QJsonObject{{QStringLiteral("kdf"), QStringLiteral("PBKDF2-HMAC-SHA256")},
                              {QStringLiteral("iterations"), kWitnessIterations},
                              {QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
                              {QStringLiteral("verifier"), witnessVerifier(key)}});
    transaction.commit();
}

bool takeWitness(Connection& connection, const QString& passphrase) {
    const qint64 entry = witnessEntry(connection);
    if (entry == 0)
        return false;
    const WitnessParameters parameters = witnessParameters(entryBody(connection, entry));
    // A non-positive iteration count means the entry's parameters are not usable, and the
    // passphrase is refused.
    if (parameters.iterations <= 0)
        return false;
    const QByteArray key =
        deriveWitnessKeyTurning(passphrase, parameters.salt, parameters.iterations);
    // A wrong passphrase gives a different verifier; only a match stores the key.
    if (witnessVerifier(key) != parameters.verifier)
        return false;
    heldKeys()[fileOf(connection)] = key;
    return true;
}

bool holdsWitnessKey(Connection& connection) {
    return heldKeys().count(fileOf(connection)) > 0;
}

void forgetWitnessKeys() {
    heldKeys().clear();
}

void markEntry(Connection& connection, qint64 recNo, const QString& hash) {
    // Without a JournalWitness table the journal is not witnessed, and entries go unmarked.
    if (!tableThere(connection))
        return;
    const auto key = heldKeys().find(fileOf(connection));
    if (key == heldKeys().end())
        throw Error(QStringLiteral("此活动的事件日志使用见证口令，但本次没有输入见证口令，"
                                   "抽奖结果无法记录。请重新启动程序并输入见证口令。"));
    // The witness entry begins the chain of marks; every later entry follows
    // the mark of the one before it.
    const QString previous = markOf(connection, recNo - 1);
    // Example: entry 8 is marked over entry 7's stored mark. An entry with no stored predecessor
    // mark is marked over an empty string.
    connection.execute(QStringLiteral("insert into JournalWitness (RecNo, Mac) values (?, ?)"),
                       {recNo, witnessMark(key->second, previous, hash)});
}

QString checkLastMark(Connection& connection) {
    const auto key = heldKeys().find(fileOf(connection));
    // Without a held key nothing can be checked, and no finding is returned.
    if (key == heldKeys().end())
        return QString();
    Query last(connection,
               QStringLiteral("select RecNo, Hash from Journal order by RecNo desc limit 1"));
    last.open();
    if (last.isEmpty())
        return QString();
    const qint64 recNo = last.value(0).toLongLong();
    // The witness entry is checked over an empty previous mark, as it was made, and any later
    // entry over its predecessor's stored mark. Only the newest entry is recomputed.
    const QString previous =
        recNo == witnessEntry(connection) ? QString() : markOf(connection, recNo - 1);
    if (markOf(connection, recNo) == witnessMark(key->second, previous, last.value(1).toString()))
        return QString();
    return QStringLiteral("事件日志的最后一条记录（第 %1 条）没有正确的见证签名：有人在不知道"
                          "见证口令的情况下添加或改写了记录。数据库文件中的抽奖记录不可信，"
                          "请保留这个文件，交给负责核查的人。")
        .arg(recNo);
}

QString witnessCancelledText() {
    return QStringLiteral("没有输入见证口令，事件数据文件没有打开，现在不能抽奖：这次活动使用见证"
                          "口令，每条抽奖记录都要带上见证签名。");
}

bool openWitness(Connection& connection, bool wanted) {
    // A read-only connection, or a file without a journal, needs no key and opens as it is.
    if (sqlite3_db_readonly(connection.handle(), "main") == 1 || !exists(connection))
        return true;
    const qint64 entry = witnessEntry(connection);
    // With no witness entry, a passphrase is set only when the caller wants one.
    if (entry == 0 && !wanted)
        return true;
    const auto tell = [](const QString& text) {
        MessageBox::show(kCaption, text, MessageBox::Icon::Warning);
    };
    if (entry == 0) {
        for (;;) {
            const std::optional<QString> typed = MessageBox::askSecret(
                kCaption, QStringLiteral("这次活动使用见证口令（系统设置中已开启）。\n"
                                         "请设定见证口令：此后每条抽奖记录都带上用它算出的"
                                         "见证签名，不知道口令的人无法改写或续写日志。\n"
                                         "请牢记这个口令，核查时要用；程序不保存它。"));
            // Cancelling either prompt returns false. An empty passphrase or a repeat that does
            // not match asks again.
            if (!typed)
                return false;
            if (typed->isEmpty()) {
                tell(QStringLiteral("见证口令不能为空，请重新输入。"));
                continue;
            }
            const std::optional<QString> again =
                MessageBox::askSecret(kCaption, QStringLiteral("请再输入一次见证口令："));
            if (!again)
                return false;
            if (*again != *typed) {
                tell(QStringLiteral("两次输入的见证口令不一致，请重新输入。"));
                continue;
            }
            beginWitness(connection, *typed);
            return true;
        }
    }
    // A key already held for this file, for example from another connection this run, skips the
    // prompt.
    if (!holdsWitnessKey(connection)) {
        for (;;) {
            const std::optional<QString> typed = MessageBox::askSecret(
                kCaption, QStringLiteral("这次活动的事件日志使用见证口令（自第 %1 条记录起）。\n"
                                         "请输入见证口令：")
                              .arg(entry));
            if (!typed)
                return false;
            // The prompt repeats until the passphrase matches or the operator cancels.
            if (takeWitness(connection, *typed))
                break;
            tell(QStringLiteral("见证口令不对，请重新输入。"));
        }
    }
    // A bad last mark is told to the operator but does not stop the open; the function still
    // returns true.
    const QString lastMark = checkLastMark(connection);
    if (!lastMark.isEmpty())
        tell(lastMark);
    return true;
}

} // namespace tombolix::journal
