// One chance per person: of 100 people, half listed on two rows of the
// employee list (an import run twice), everyone is shown by the rolling and
// chosen by the spins equally often, with the system's random source. The
// rolling and the spins are cases of their own, so the two run side by side.
#include "engine/DrawEngine.h"
#include "platform/Seams.h"
#include "store/Settings.h"
#include "support/ChiSquare.h"
#include "support/RecordingMessageBox.h"
#include "support/ScriptedSeams.h"
#include "support/TestDatabase.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Keeps only the number shown last: millions of texts would not fit a list.
class LastNumberScreen : public DrawScreen {
public:
    void setRollingNumber(const QString& text) override { number = text; }
    void setRollingName(const QString&) override {}
    void setStatusLine(const QString&) override {}
    void setDrawCommandsEnabled(bool) override {}
    void clearWinnerPanel() override {}
    void addWinnerLabel(const QString&, const QString&, int, int, const QString&) override {}
    void showNow() override {}
    QString number;
};

class PersonFairness : public ::testing::TestWithParam<bool> {};

TEST_P(PersonFairness, PeopleListedTwiceAreNoMoreLikelyThanOthers) {
    const bool spins = GetParam();
    TestDatabase db;
    db.connection().execute("PRAGMA synchronous=OFF");
    db.connection().execute("PRAGMA locking_mode=EXCLUSIVE");
    Settings settings = defaultSettings();
    settings.gdNumer = 0; // the number shown as stored
    LastNumberScreen screen;
    ScriptedEventPump events;
    RecordingMediaPlayer sounds;
    auto boxes = RecordingMessageBox::install();
    SystemRandomSource random;
    DrawEngine engine{db.connection(), settings, screen, events, random, sounds};
    constexpr int kPeople = 100;
    QStringList people;
    for (int i = 0; i < kPeople; ++i)
        people << QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
    for (const QString& number : people)
        db.addEmployee(number, "first " + number, "A", "dept");
    // The second rows come after all first rows, with other names, as a
    // second import leaves them.
    for (int i = 0; i < kPeople; i += 2)
        db.addEmployee(people[i], "again " + people[i], "A", "other dept");
    db.addItem("main", 1, 1);
    engine.reopenViews();
    engine.takeCurrentItem();
    engine.rebuildPool();
    ASSERT_EQ(engine.PoolKeys.size(), size_t(kPeople));

    // A step costs a few tens of microseconds: capped, like the random
    // source's largest case, at a sample that sees a one-person excess of
    // some 8% (the fault, twice the chance for half the people, shows with
    // a few hundred steps).
    const long long samples = (long long)std::min(chi::samplesFor(kPeople), 2e6);
    events.limit = int(std::min<long long>(samples * 4, 1LL << 30));
    std::map<QString, long long> tally;
    for (long long i = 0; i < samples; ++i) {
        if (spins) {
            const auto person = engine.Spin();
            ASSERT_TRUE(person.has_value());
            ++tally[person->number];
        } else {
            ASSERT_TRUE(engine.RollingStep());
            ++tally[screen.number];
        }
    }
    EXPECT_TRUE(boxes->shown().empty());
    ASSERT_EQ(tally.size(), size_t(kPeople));
    std::vector<long long> observed;
    for (const QString& number : people)
        observed.push_back(tally[number]);
    const chi::Verdict v = chi::test(observed);
    chi::report(spins ? "spins, half the people on two rows"
                      : "rolling, half the people on two rows",
                samples, kPeople, v);
    EXPECT_GT(v.p, chi::kAlpha) << "chi2 " << v.statistic << " df " << v.df;
}

INSTANTIATE_TEST_SUITE_P(Shown, PersonFairness, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& by) {
                             return by.param ? "Spins" : "Rolling";
                         });

} // namespace
