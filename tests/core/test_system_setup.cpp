// What the system settings dialog does to the Draw database: initialise,
// clearing the employees, the prize rows' defaults and checks.
#include "admin/SystemSetup.h"
#include "store/Settings.h"
#include "support/DrawRows.h"
#include "support/RecordingMessageBox.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Two drawn items, one of them kept out of resets by its order 9999, their
// winners, used white-list entries, a black-list entry and two employees.
struct DrawnEvent {
    // The fixture leaves item first with 2 of 2 places drawn at order 1, and item kept with 1 of 3
    // drawn at order 9999. There is one winner record on each, one checked white-list row for 1001
    // on first, and one black-list row for a person not among the employees.
    DrawnEvent() {
        db.addEmployee("1001", "王伟", "A");
        db.addEmployee("1002", "李娜", "A");
        first = db.addItem("一等奖", 2, 1, 1, 2);
        kept = db.addItem("特别奖", 3, 1, 9999, 1);
        Connection& c = db.connection();
        c.execute("insert into AwardList (sNo, sName, sTime, sCompcode) values "
                  "('1001','王伟'," +
                  QString::number(first) + ",'A'), ('1002','李娜'," + QString::number(kept) +
                  ",'A')");
        c.execute("insert into Award (sNo, sName, sTime, Checked, sCompCode) values "
                  "('1001','王伟'," +
                  QString::number(first) + ",1,'A')");
        c.execute("insert into AwardBlank (sNo, sName, sCompCode) values ('9','黑','B')");
    }
    int itemValue(int recNo, const char* field) {
        return scalar(db.connection(), QString("select %1 from AwardItem where RecNo=%2")
                                           .arg(QLatin1String(field))
                                           .arg(recNo));
    }
    TestDatabase db;
    std::shared_ptr<RecordingMessageBox> boxes = RecordingMessageBox::install();
    Settings settings = defaultSettings();
    int first = 0;
    int kept = 0;
};

// The test runs twice. With IsBlank false, ActIniExecute resets at once and returns false. With
// IsBlank true, it returns true and leaves the reset to confirmPassword, so the data stays as
// drawn until the right password is given.
TEST(SystemSetupReset, InitialiseLeavesItemsUndrawnWinnersGoneWhiteListUnused) {
    for (bool withPassword : {false, true}) {
        DrawnEvent e;
        e.settings.IsBlank = withPassword;
        e.settings.PassWord = "Ab3";
        SystemSetup setup(e.db.connection(), e.settings);
        setup.openData();
        if (withPassword) {
            EXPECT_TRUE(setup.ActIniExecute());
            // The comparison is exact: an empty entry, a change of case and a trailing space are
            // each refused with the same message box. The winners and the ExcNum of 2 stay as the
            // fixture left them.
            for (const char* wrong : {"", "ab3", "Ab3 "}) {
                EXPECT_FALSE(setup.confirmPassword(wrong));
                EXPECT_EQ(e.boxes->shown().back().text, "密码不正确，请重新输入!");
            }
            EXPECT_EQ(scalar(e.db.connection(), "select count(*) from AwardList"), 2);
            EXPECT_EQ(e.itemValue(e.first, "ExcNum"), 2);
            EXPECT_FALSE(setup.changedDatabase());
            EXPECT_TRUE(setup.confirmPassword("Ab3"));
        } else {
            EXPECT_FALSE(setup.ActIniExecute());
        }
        ASSERT_FALSE(e.boxes->shown().empty());
        EXPECT_EQ(e.boxes->shown().back().text, "初始化完成!");
        EXPECT_EQ(e.boxes->shown().back().caption, " 系统提示");
        // first drops to 0 drawn and not executed, while kept, at order 9999, keeps its drawn
        // count of 1. Winner records go, the checked white-list row becomes unchecked, and the
        // employees and the black-list row stay.
        EXPECT_EQ(e.itemValue(e.first, "ExcNum"), 0);
        EXPECT_EQ(e.itemValue(e.first, "IsExec"), 0);
        EXPECT_EQ(e.itemValue(e.kept, "ExcNum"), 1);
        Connection& c = e.db.connection();
        EXPECT_EQ(scalar(c, "select count(*) from AwardList"), 0);
        EXPECT_EQ(scalar(c, "select count(*) from Award where Checked = 0"), 1);
        EXPECT_EQ(scalar(c, "select count(*) from EmpNo"), 2);
        EXPECT_EQ(scalar(c, "select count(*) from AwardBlank"), 1);
        // The grid shows the reset counts.
        ASSERT_TRUE(setup.ADOQuery2.locate("RecNo", {e.first}));
        EXPECT_EQ(setup.ADOQuery2.asInteger("ExcNum"), 0);
        EXPECT_TRUE(setup.changedDatabase());
    }
}

// The trigger makes any delete on AwardList abort, so ResetDraw throws. The item counts and the
// white-list flag are also unchanged, so the reset's steps take effect together or not at all.
TEST(SystemSetupReset, ResetCutShortChangesNothing) {
    DrawnEvent e;
    Connection& c = e.db.connection();
    c.execute("create trigger refuse before delete on AwardList begin "
              "select raise(abort, 'refused'); end");
    EXPECT_THROW(ResetDraw(c), Error);
    EXPECT_EQ(e.itemValue(e.first, "ExcNum"), 2);
    EXPECT_EQ(e.itemValue(e.first, "IsExec"), 1);
    EXPECT_EQ(scalar(c, "select count(*) from AwardList"), 2);
    EXPECT_EQ(scalar(c, "select count(*) from Award where Checked = 1"), 1);
}

TEST(SystemSetupEmployees, ClearAsksFirstAndKeepsEverythingElse) {
    DrawnEvent e;
    SystemSetup setup(e.db.connection(), e.settings);
    setup.openData();
    // Only the next box gets Cancel. The question is the sole box shown, the employee grid behind
    // ADOQuery1 still has both rows, and nothing counts as changed.
    e.boxes->answerNext(MessageBox::Answer::Cancel);
    EXPECT_FALSE(setup.ActClearExecute());
    ASSERT_EQ(e.boxes->shown().size(), 1u);
    EXPECT_EQ(e.boxes->shown()[0].text, "确定要清除所有员工资料吗?");
    EXPECT_EQ(e.boxes->shown()[0].buttons, MessageBox::Buttons::OkCancel);
    EXPECT_EQ(setup.ADOQuery1.recordCount(), 2);
    EXPECT_FALSE(setup.changedDatabase());

    // With no answer queued, the recorder lets the second question through, so boxes 2 and 3 are
    // that question and the success notice. Only EmpNo is emptied; winners, both lists and items
    // keep their rows.
    EXPECT_TRUE(setup.ActClearExecute());
    ASSERT_EQ(e.boxes->shown().size(), 3u);
    EXPECT_EQ(e.boxes->shown()[2].text, "清除员工资料成功！");
    EXPECT_EQ(e.boxes->shown()[2].caption, "系统信息");
    EXPECT_EQ(setup.ADOQuery1.recordCount(), 0);
    Connection& c = e.db.connection();
    EXPECT_EQ(scalar(c, "select count(*) from EmpNo"), 0);
    EXPECT_EQ(scalar(c, "select count(*) from AwardList"), 2);
    EXPECT_EQ(scalar(c, "select count(*) from Award"), 1);
    EXPECT_EQ(scalar(c, "select count(*) from AwardBlank"), 1);
    EXPECT_EQ(scalar(c, "select count(*) from AwardItem"), 2);
    EXPECT_TRUE(setup.changedDatabase());
}

// On an empty table, ActDelExecute does nothing and a new row starts at order 1. With orders 40,
// 7, 9999, 0 and -3 present, the new row gets 6: one more than the five rows, not one more than
// the largest order. The value is stored when the row is posted.
TEST(SystemSetupItems, DeleteAndNewRowOrder) {
    TestDatabase db;
    auto boxes = RecordingMessageBox::install();
    Settings settings = defaultSettings();
    SystemSetup setup(db.connection(), settings);
    setup.openData();
    setup.ActDelExecute();
    setup.ADOQuery2.append();
    EXPECT_EQ(setup.ADOQuery2.asInteger("iSeq"), 1);
    setup.ADOQuery2.cancel();

    for (int seq : {40, 7, 9999, 0, -3})
        db.addItem("奖" + QString::number(seq), 5, 1, seq);
    setup.openData();
    setup.ADOQuery2.append();
    setup.ADOQuery2.setField("ItemName", "新奖项");
    setup.ADOQuery2.post();
    EXPECT_EQ(scalar(db.connection(), "select iSeq from AwardItem where ItemName = '新奖项'"), 6);

    // The first grid row is the item added first, order 40, so the grid is not sorted by order.
    // The item is deleted without any message box.
    setup.ADOQuery2.first();
    setup.ActDelExecute();
    EXPECT_EQ(scalar(db.connection(), "select count(*) from AwardItem"), 5);
    EXPECT_EQ(scalar(db.connection(), "select count(*) from AwardItem where iSeq = 40"), 0);
    EXPECT_TRUE(boxes->shown().empty());
}

// A value below 1 or above the total is replaced by the total, and one above 500 by 500, with one
// notice naming the total. For example, 0 with total 10 stores 10, 5 with total 3 stores 3, and
// 501 with total 600 stores 500. A total of 0 or below stores 1. Values in range, 500 included,
// pass silently.
TEST(SystemSetupItems, WinnersPerDrawCheckTellsOnceAndCorrects) {
    const struct {
        QVariant perDraw;
        int total;
        bool told;
        int stored;
    } cases[] = {
        {0, 10, true, 10},          {25, 30, false, 25},    {5, 3, true, 3},
        {QVariant(), 10, true, 10}, {3, 10, false, 3},      {20, 20, false, 20},
        {200, 200, false, 200},     {500, 500, false, 500}, {501, 600, true, 500},
        {900, 900, true, 500},      {5, 0, true, 1},        {2, -4, true, 1},
    };
    for (const auto& c : cases) {
        TestDatabase db;
        auto boxes = RecordingMessageBox::install();
        Settings settings = defaultSettings();
        const int item = db.addItem("一等奖", c.total, 1);
        SystemSetup setup(db.connection(), settings);
        setup.openData();
        setup.ADOQuery2.setField("iNumber", c.perDraw);
        setup.ADOQuery2.post();
        const std::string label =
            c.perDraw.toString().toStdString() + "/" + std::to_string(c.total);
        ASSERT_EQ(boxes->shown().size(), c.told ? 1u : 0u) << label;
        if (c.told) {
            EXPECT_EQ(boxes->shown()[0].caption, " 系统提示");
            EXPECT_EQ(boxes->shown()[0].text,
                      QStringLiteral("每次抽奖人数不能大于500，也不能小于1，"
                                     "也不能大于此奖项的中奖总人数（%1人）")
                          .arg(c.total));
        }
        EXPECT_EQ(scalar(db.connection(),
                         "select iNumber from AwardItem where RecNo=" + QString::number(item)),
                  c.stored)
            << label;
        // Lowering the number of winners below it afterwards is not checked.
        setup.ADOQuery2.setField("SumNumber", 0);
        setup.ADOQuery2.post();
        EXPECT_EQ(boxes->shown().size(), c.told ? 1u : 0u) << label;
    }
}

// shownCycleCount limits a stored count to 5..50, so 3 shows as 5 and 80 as 50. cycleCountFromText
// rounds typed numbers (17.5 to 18) and limits them the same way (2 to 5, 99 to 50). It takes 5
// for empty text, letters or inf.
TEST(SystemSetupRules, RollingLengthShownAndTyped) {
    EXPECT_EQ(shownCycleCount(3), 5);
    EXPECT_EQ(shownCycleCount(35), 35);
    EXPECT_EQ(shownCycleCount(80), 50);
    const struct {
        const char* typed;
        int taken;
    } typed[] = {{"15", 15}, {"17.5", 18}, {"", 5}, {"abc", 5}, {"2", 5}, {"99", 50}, {"inf", 5}};
    for (const auto& t : typed)
        EXPECT_EQ(cycleCountFromText(t.typed), t.taken) << t.typed;
}

} // namespace
