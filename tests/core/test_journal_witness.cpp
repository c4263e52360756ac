// The witness passphrase: typed at the program's start when the event wants
// one, every entry from then on marked under its key, and the marks checked
// with the right, a wrong or no passphrase.
#include "platform/Database.h"
#include "platform/Error.h"
#include "store/DrawDatabase.h"
#include "store/Journal.h"
#include "store/JournalCheck.h"
#include "store/JournalWitness.h"
#include "support/DrawRig.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

const QString kPassphrase = QStringLiteral("灯笼 2026 见证");

void writeConfig(const DrawRig& r, bool witness) {
    QFile config(r.db.dir() + "config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(witness ? "[config]\r\nWitnessKey=1\r\n" : "[config]\r\nWitnessKey=0\r\n");
}

int count(Connection& c, const char* table) {
    Query q(c, QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    q.open();
    return int(q.scalarInteger());
}

journal::Verdict verifyWith(Connection& c, std::optional<QString> witness) {
    journal::VerifyRequest request;
    request.witness = std::move(witness);
    return journal::verify(c, request);
}

} // namespace

TEST(JournalWitness, ChosenAtTheStartMarksEveryEntryAndOnlyTheRightPassphraseChecksThem) {
    journal::forgetWitnessKeys();
    DrawRig r;
    r.addPeople({"1001", "1002", "1003"});
    const int item = r.db.addItem("main", 5, 1);
    writeConfig(r, true);

    // Chosen: typed twice alike, not empty.
    r.boxes->typeNext(QStringLiteral("abc"));
    r.boxes->typeNext(QStringLiteral("abd"));
    r.boxes->typeNext(QString(""));
    r.boxes->typeNext(kPassphrase);
    r.boxes->typeNext(kPassphrase);
    Connection program;
    ASSERT_TRUE(ConnectDatabase(program)) << r.messages().join('\n').toStdString();
    EXPECT_EQ(r.messages().filter("两次输入的见证口令不一致").size(), 1);
    EXPECT_EQ(r.messages().filter("见证口令不能为空").size(), 1);
    const qint64 witnessAt = journal::witnessEntry(program);
    ASSERT_GT(witnessAt, 0);
    program.close();

    // The draw's own connection to the file marks its entries with the key.
    r.refresh();
    r.engine.LoadCurrentItem();
    r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
    r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
    Connection& c = r.db.connection();
    EXPECT_EQ(count(c, "JournalWitness"), count(c, "Journal") - witnessAt + 1);

    const journal::Verdict right = verifyWith(c, kPassphrase);
    EXPECT_TRUE(right.ok) << journal::verdictText(right).toStdString();
    EXPECT_TRUE(right.witnessChecked);
    const journal::Verdict wrong = verifyWith(c, QStringLiteral("灯笼 2025 见证"));
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.brokenAt, witnessAt);
    EXPECT_TRUE(wrong.reason.contains("与这条见证记录不符"));
    const journal::Verdict missing = verifyWith(c, std::nullopt);
    EXPECT_TRUE(missing.ok);
    EXPECT_FALSE(missing.witnessChecked);
    EXPECT_TRUE(journal::verdictText(missing).contains(
        QStringLiteral("没有给出见证口令（--witness）：此日志自第 %1 条起带有见证签名")
            .arg(witnessAt)));

    // An entry whose mark was changed, one whose mark is gone, marks left
    // past a cut end: each found, the first two only with the passphrase or
    // by the missing row.
    const auto changed = [&](const char* sql) {
        Transaction t(c);
        c.executeScript(QString::fromLatin1(sql));
        const journal::Verdict withKey = verifyWith(c, kPassphrase);
        const journal::Verdict plain = verifyWith(c, std::nullopt);
        return std::make_pair(withKey, plain); // rolled back when t goes
    };
    {
        const auto [withKey, plain] = changed(
            "update JournalWitness set Mac = upper(Mac) where RecNo = (select max(RecNo) from "
            "JournalWitness)");
        EXPECT_TRUE(withKey.reason.contains("见证签名不符"));
        EXPECT_TRUE(plain.ok);
    }
    {
        const auto [withKey, plain] =
            changed("delete from JournalWitness where RecNo = (select max(RecNo) from Journal)");
        EXPECT_TRUE(withKey.reason.contains("没有见证签名"));
        EXPECT_TRUE(plain.reason.contains("没有见证签名"));
    }
    {
        const auto [withKey, plain] = changed(
            "delete from AwardList where sNo = '1002'; delete from Journal where RecNo = (select "
            "max(RecNo) from Journal); update sqlite_sequence set seq = seq - 1 where name = "
            "'Journal'");
        EXPECT_TRUE(plain.reason.contains("见证签名记到第")) << plain.reason.toStdString();
    }

    // A new run, the setting now off: a marked journal still asks, until
    // the passphrase is right.
    journal::forgetWitnessKeys();
    writeConfig(r, false);
    r.boxes->clear();
    r.boxes->typeNext(QStringLiteral("wrong"));
    r.boxes->typeNext(kPassphrase);
    ASSERT_TRUE(ConnectDatabase(program));
    EXPECT_EQ(r.messages().filter("见证口令不对，请重新输入").size(), 1);
    EXPECT_TRUE(journal::checkLastMark(program).isEmpty());
    program.close();
}

TEST(JournalWitness, CancelledAtTheStartNothingCanBeRecordedUnmarked) {
    journal::forgetWitnessKeys();
    DrawRig r;
    r.addPeople({"1001", "1002"});
    const int item = r.db.addItem("main", 5, 1);
    journal::beginWitness(r.db.connection(), kPassphrase);
    journal::forgetWitnessKeys();
    writeConfig(r, true);

    // Cancelled: the file is not used, and says why.
    Connection program;
    QString failure;
    EXPECT_FALSE(ConnectDatabase(program, &failure));
    EXPECT_FALSE(program.isOpen());
    EXPECT_TRUE(failure.contains("没有输入见证口令")) << failure.toStdString();

    // A connection that took no passphrase cannot record a winner: the
    // winner goes with the entry it could not mark.
    r.refresh();
    r.engine.LoadCurrentItem();
    const int entries = count(r.db.connection(), "Journal");
    EXPECT_THROW(r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A"), Error);
    EXPECT_EQ(count(r.db.connection(), "AwardList"), 0);
    EXPECT_EQ(count(r.db.connection(), "Journal"), entries);
}
