// F8 and F9 on the draw screen: the new prize item and the choice of the
// current one, their dialogs driven as the operator would.
#include "GuiTest.h"

#include "dialogs/AwardRangeDlg.h"
#include "dialogs/SetCurrItem.h"
#include "dialogs/SetItem.h"
#include "store/DrawDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/ScreenWidgets.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Runs `act` on the dialog of type T as soon as it shows modally; `act` must
// close it.
template <typename T> void whenShown(std::function<void(T&)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

// Typed as key presses, Chinese too (QTest takes Latin-1 keys only).
void type(QWidget* box, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
}

QStringList rowsOf(Connection& c, const QString& sql) {
    Query q(c, sql);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldNames().size(); ++i)
            fields << q.value(i).toString();
        rows << fields.join('|');
    }
    return rows;
}

struct ItemRig : ScreenRig {
    ItemRig() {
        for (int i = 1; i <= 6; ++i)
            db.addEmployee(QString::number(1000 + i), "n", "A");
    }
    // A look at the file through a connection of its own.
    QStringList rows(const QString& sql) {
        Connection c;
        c.openFile(db.file(), drawdb::kPassword, false);
        return rowsOf(c, sql);
    }
    QStringList brokenRules() {
        QStringList broken;
        for (const char* rule :
             {"select RecNo from AwardItem i where ExcNum <> "
              "(select count(*) from AwardList l where l.sTime = i.RecNo)",
              "select sNo from AwardList group by sNo, sCompcode having count(*) > 1",
              "select RecNo from AwardItem where (IsExec = 1) <> (ExcNum >= SumNumber)"})
            broken += rows(QString::fromLatin1(rule));
        return broken;
    }
};

const char* kItemRows = "select ItemName, Awards, SumNumber, iNumber, ExcNum, IsExec, iSeq "
                        "from AwardItem order by RecNo";

TEST(SetItemDialog, LooksAsDesignedAndOffersTheDefaults) {
    ItemRig rig;
    rig.db.addItem("a", 1, 1, 1, 1);
    rig.db.addItem("b", 1, 1, 2, 1);
    rig.db.addItem("c", 1, 1, 5, 1); // iSeq 1, 2, 5: the new one gets 4
    TStartFrm& f = rig.open();
    f.show();
    rig.boxes->clear();
    bool checked = false;
    whenShown<TSetItemFrm>([&](TSetItemFrm& d) {
        EXPECT_EQ(d.windowTitle(), "设置新奖项");
        EXPECT_EQ(d.size(), QSize(790, 562));
        EXPECT_FALSE(d.dxDBGrid1->isEnabled());
        EXPECT_EQ(d.dxDBGrid1->height(), 433);
        EXPECT_EQ(d.dxDBGrid1->rowCount(), 4); // the three and the new one
        QStringList headers;
        for (int c : d.dxDBGrid1->shownColumns())
            headers << d.dxDBGrid1->caption(c);
        EXPECT_EQ(headers, QStringList({"奖项", "奖品", "中奖人数", "每次几个"}));
        const QList<QLineEdit*> boxes{d.DBEdit1, d.DBEdit2, d.DBEdit3, d.DBEdit4};
        QStringList texts, names;
        for (QLineEdit* box : boxes) {
            texts << box->text();
            names << box->accessibleName();
            EXPECT_TRUE(box->font().bold());
            EXPECT_EQ(box->font().pixelSize(), 24);
        }
        EXPECT_EQ(texts, QStringList({"特别奖", "现金1000元", "1", "1"}));
        EXPECT_EQ(names, QStringList({"奖项名称", "奖品名称", "中奖人数", "每次抽中"}));
        EXPECT_EQ(d.FinaleBox->accessibleName(), "压轴揭晓");
        EXPECT_FALSE(d.FinaleBox->isChecked());
        QTest::keyClick(d.FinaleBox, Qt::Key_Space);
        EXPECT_TRUE(d.FinaleBox->isChecked());
        EXPECT_TRUE(d.BitBtn1->isDefault());
        EXPECT_EQ(d.BitBtn1->text(), "确认");
        EXPECT_EQ(d.BitBtn2->text(), "取消");
        // Number boxes take whole numbers only.
        d.DBEdit3->clear();
        QTest::keyClicks(d.DBEdit3, "-1x2.5");
        EXPECT_EQ(d.DBEdit3->text(), "-125");
        for (const char* unfit : {"3000000000", "-"}) {
            d.DBEdit4->selectAll();
            QTest::keyClicks(d.DBEdit4, unfit);
            d.BitBtn1->click(); // told, not asked; the box keeps what was typed
            EXPECT_EQ(rig.boxes->shown().back().text,
                      "每次抽中请输入-2147483648到2147483647之间的整数！");
            EXPECT_EQ(d.DBEdit4->text(), unfit);
            EXPECT_TRUE(d.isVisible());
        }
        d.DBEdit4->selectAll();
        QTest::keyClicks(d.DBEdit4, "1");
        // More per draw than the item's winners: told, as in the settings,
        // and nothing asked.
        rig.boxes->clear();
        d.BitBtn1->click();
        ASSERT_EQ(rig.boxes->shown().size(), 1u);
        EXPECT_EQ(rig.boxes->shown()[0].text,
                  "每次抽奖人数不能大于500，也不能小于1，也不能大于此奖项的中奖总人数（-125人）");
        EXPECT_TRUE(d.isVisible());
        d.DBEdit3->selectAll();
        QTest::keyClicks(d.DBEdit3, "200");
        d.DBEdit4->selectAll();
        QTest::keyClicks(d.DBEdit4, "200");
        rig.boxes->clear();
        checked = true;
        rig.boxes->answerNext(MessageBox::Answer::Yes);
        QTest::keyClick(d.DBEdit1, Qt::Key_Return); // Enter presses 确认
    });
    f.ActSetItem->trigger();
    ASSERT_TRUE(checked);

    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    const auto& asked = rig.boxes->shown()[0];
    EXPECT_EQ(asked.caption, "系统提示");
    EXPECT_EQ(asked.text, "你确定要增加新的奖项吗！\n确认请点[是(Y)]，返回修改请点[否(N)]");
    EXPECT_EQ(asked.icon, MessageBox::Icon::Information);
    EXPECT_EQ(asked.buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(rig.rows(kItemRows).last(), "特别奖|现金1000元|200|200|0|0|4");
    EXPECT_EQ(rig.rows("select IsFinale from AwardItem order by RecNo"),
              QStringList({"0", "0", "0", "1"}));
}

// No keeps the dialog as typed; Yes stores the row and makes an open item
// current; 取消 and Esc store nothing and reload nothing.
// A file that could not gain the 压轴 mark (one that can only be read)
// opens F8 all the same, the box off and closed to ticks.
TEST(SetItemDialog, AFileWithoutTheFinaleMarkOpensWithTheBoxOff) {
    ItemRig rig;
    rig.db.connection().executeScript(QStringLiteral(
        "drop table AwardItem; create table AwardItem (RecNo integer primary key autoincrement, "
        "iSeq integer, ItemName text, Awards text, SumNumber integer, iNumber integer, "
        "IsExec integer not null default 0, ExcNum integer)"));
    TSetItemFrm d(rig.db.connection());
    d.ADOQuery2.open();
    d.ADOQuery2.append();
    EXPECT_NO_THROW(d.show());
    EXPECT_EQ(d.DBEdit1->text(), "特别奖");
    EXPECT_FALSE(d.FinaleBox->isEnabled());
    EXPECT_FALSE(d.FinaleBox->isChecked());
    d.close();
}

TEST(SetItemDialog, NoKeepsYesStoresCancelDiscards) {
    ItemRig rig;
    rig.db.addItem("full", 1, 1, 1, 1);
    TStartFrm& f = rig.open();
    f.show();
    EXPECT_EQ(f.draw().snapshot().item, 0);

    for (const char* how : {"取消", "Esc"}) {
        SCOPED_TRACE(how);
        f.setStatusLine("untouched");
        whenShown<TSetItemFrm>([how](TSetItemFrm& d) {
            QTest::keyClicks(d.DBEdit1, "x");
            if (QString(how) == "Esc")
                QTest::keyClick(d.DBEdit1, Qt::Key_Escape);
            else
                d.BitBtn2->click();
        });
        f.ActSetItem->trigger();
        EXPECT_EQ(rig.rows(kItemRows), QStringList{"full|full奖品|1|1|1|1|1"});
        EXPECT_EQ(f.descs->text(), "untouched");
    }

    whenShown<TSetItemFrm>([&rig](TSetItemFrm& d) {
        d.DBEdit1->selectAll();
        type(d.DBEdit1, "二等奖");
        d.DBEdit4->selectAll();
        QTest::keyClicks(d.DBEdit4, "3");
        rig.boxes->answerNext(MessageBox::Answer::No);
        d.BitBtn1->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.DBEdit1->text(), "二等奖");
        EXPECT_EQ(d.DBEdit4->text(), "3");
        EXPECT_EQ(rig.rows("select count(*) from AwardItem"), QStringList{"1"});
        d.DBEdit3->selectAll();
        QTest::keyClicks(d.DBEdit3, "5");
        rig.boxes->answerNext(MessageBox::Answer::Yes);
        d.BitBtn1->click();
    });
    f.ActSetItem->trigger();
    EXPECT_EQ(rig.rows(kItemRows).last(), "二等奖|现金1000元|5|3|0|0|2");
    EXPECT_NE(f.draw().snapshot().item, 0);
    EXPECT_EQ(f.descs->text(), "现在抽取:二等奖, 奖品:现金1000元, 共:5人,准备抽取第:1位.");
}

// 可抽范围 in F8: the companies of the employee list with their departments
// as a tree under a filter, the people admitted counted as ticks change; a
// company ticked whole and a department of another are stored with the new
// item, the departments of another ticked one by one as those departments
// only, and the pool of the item holds only the people they admit.
TEST(SetItemDialog, RangeChosenInThePickerIsStoredWithTheItem) {
    ItemRig rig; // six people at A
    rig.db.addEmployee("2001", "n", "B厂", "生产");
    rig.db.addEmployee("2002", "n", "B厂", "财务");
    rig.db.addEmployee("3001", "n", "C厂", "财务");
    rig.db.addEmployee("3002", "n", "C厂", "生产");
    TStartFrm& f = rig.open();
    f.show();
    bool picked = false;
    whenShown<TSetItemFrm>([&](TSetItemFrm& d) {
        whenShown<TAwardRangeDlg>([&](TAwardRangeDlg& picker) {
            const auto shownTop = [&picker] {
                QStringList shown;
                for (int i = 0; i < picker.tree->topLevelItemCount(); ++i)
                    if (!picker.tree->topLevelItem(i)->isHidden())
                        shown << picker.tree->topLevelItem(i)->text(0);
                return shown;
            };
            // Counted on a worker; the count follows the ticks once a turn.
            ASSERT_TRUE(QTest::qWaitFor([&picker] { return picker.ready(); }));
            const auto counted = [&picker] {
                QCoreApplication::processEvents();
                return picker.admitted->text();
            };
            EXPECT_EQ(shownTop(), QStringList({"A", "B厂", "C厂", "所有工厂"}));
            ASSERT_NE(picker.node("C厂", "财务"), nullptr);
            EXPECT_EQ(picker.node("C厂")->childCount(), 2);
            EXPECT_EQ(counted(), "可抽人数：10");
            type(picker.filter, "B");
            EXPECT_EQ(shownTop(), QStringList{"B厂"});
            picker.node("B厂")->setCheckState(0, Qt::Checked);
            EXPECT_EQ(counted(), "可抽人数：2");
            picker.filter->clear();
            picker.node("C厂", "财务")->setCheckState(0, Qt::Checked);
            EXPECT_EQ(picker.node("C厂")->checkState(0), Qt::PartiallyChecked);
            EXPECT_EQ(counted(), "可抽人数：3");
            EXPECT_EQ(picker.admitted->accessibleName(), "可抽人数：3");
            // Every department ticked by hand is those departments, not the
            // whole company with the departments listed later.
            picker.node("C厂", "生产")->setCheckState(0, Qt::Checked);
            EXPECT_EQ(picker.node("C厂")->checkState(0), Qt::PartiallyChecked);
            EXPECT_EQ(counted(), "可抽人数：4");
            picked = true;
            picker.accept();
        });
        d.RangeButton->click();
        EXPECT_EQ(d.RangeButton->text(), "可抽范围（3 项）");
        rig.boxes->answerNext(MessageBox::Answer::Yes);
        d.BitBtn1->click();
    });
    f.ActSetItem->trigger();
    ASSERT_TRUE(picked);
    const int item = f.draw().snapshot().item;
    ASSERT_NE(item, 0);
    EXPECT_EQ(rig.rows("select ItemRecNo, CompCode, DartNo from AwardRange order by RecNo"),
              QStringList({QString("%1|B厂|").arg(item), QString("%1|C厂|生产").arg(item),
                           QString("%1|C厂|财务").arg(item)}));
    EXPECT_EQ(f.draw().snapshot().poolSize, 4); // 2001, 2002, 3001 and 3002
}

TEST(SetCurrItemDialog, ArrowsEnterAndDoubleClickChooseEscCancels) {
    ItemRig rig;
    rig.db.addItem("done", 1, 1, 1, 1);
    rig.db.addItem("first", 4, 1, 2);
    const int second = rig.db.addItem("second", 4, 1, 3);
    const int third = rig.db.addItem("third", 4, 1, 4);
    rig.db.addEmployee("2001", "n", "B");
    rig.db.connection().execute(
        QStringLiteral("insert into AwardRange (ItemRecNo, CompCode, DartNo) values (%1, 'B', '')")
            .arg(second));
    TStartFrm& f = rig.open();
    f.show();

    whenShown<TSetCurrItemFrm>([](TSetCurrItemFrm& d) {
        EXPECT_EQ(d.windowTitle(), "选择奖项");
        EXPECT_EQ(d.size(), QSize(613, 480));
        // Who may still win the highlighted item: the pool's own count for
        // the current one, the item's range for another.
        EXPECT_EQ(d.mayWinLine->text(), "可以中奖的人员：7 人，剩余名额：4 个");
        QTest::keyClick(d.dxDBGrid1->view(), Qt::Key_Down);
        EXPECT_EQ(d.mayWinLine->text(), "可以中奖的人员：1 人，剩余名额：4 个（少于剩余名额）");
        QTest::keyClick(d.dxDBGrid1->view(), Qt::Key_Up);
        EXPECT_EQ(d.dxDBGrid1->rowCount(), 3); // the full item is not offered
        QStringList headers;
        for (int c : d.dxDBGrid1->shownColumns())
            headers << d.dxDBGrid1->caption(c);
        EXPECT_EQ(headers, QStringList({"奖项", "奖品", "中奖人数"}));
        QWidget* view = d.dxDBGrid1->view();
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
    });
    f.ActSetCurrItem->trigger();
    EXPECT_EQ(f.draw().snapshot().item, second);
    EXPECT_EQ(f.descs->text(), "现在抽取:second, 奖品:second奖品, 共:4人,准备抽取第:1位.");

    whenShown<TSetCurrItemFrm>([](TSetCurrItemFrm& d) {
        QTest::keyClick(d.dxDBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(d.dxDBGrid1->view(), Qt::Key_Escape);
    });
    f.ActSetCurrItem->trigger();
    EXPECT_EQ(f.draw().snapshot().item, second);

    whenShown<TSetCurrItemFrm>([](TSetCurrItemFrm& d) {
        QTest::keyClick(d.dxDBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(d.dxDBGrid1->view(), Qt::Key_Down);
        Q_EMIT d.dxDBGrid1->doubleClicked();
    });
    f.ActSetCurrItem->trigger();
    EXPECT_EQ(f.draw().snapshot().item, third);
}

TEST(SetCurrItemDialog, EmptyListStillConfirmsWithNoChoice) {
    ItemRig rig;
    rig.db.addItem("done", 1, 1, 1, 1);
    TStartFrm& f = rig.open();
    f.show();
    whenShown<TSetCurrItemFrm>([](TSetCurrItemFrm& d) {
        EXPECT_EQ(d.dxDBGrid1->rowCount(), 0);
        QTest::keyClick(d.dxDBGrid1->view(), Qt::Key_Return);
    });
    f.ActSetCurrItem->trigger();
    EXPECT_EQ(f.draw().snapshot().item, 0);
    EXPECT_EQ(f.descs->text(), "未设置奖项或全部奖项已抽完!");
}

// The pictures reach F9 while a draw runs. Whatever is chosen, the draw that
// resumes records nobody twice, counts every winner and fills no item over.
TEST(SetCurrItemDialog, ChoiceMadeInsideARunningDrawKeepsTheRecordsRight) {
    const struct {
        const char* what;
        int pauseMs; // the picture is clicked after the first pause of this length
        int choice;  // row chosen, -1 for Esc
    } cases[] = {
        {"another item while the names roll", 50, 1},
        {"another item while winners are fixed", 1000, 1},
        {"the same item while winners are fixed", 1000, 0},
        {"Esc while winners are fixed", 1000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRig rig;
        const int first = rig.db.addItem("first", 2, 3, 1); // fills after two
        const int other = rig.db.addItem("other", 4, 2, 2);
        TStartFrm& f = rig.open();
        f.show();
        rig.events.afterSleeps(50, 3, [&f] { f.ActStartExecute(); }); // the stop
        rig.events.afterSleeps(c.pauseMs, 1, [&f, &c] {
            whenShown<TSetCurrItemFrm>([&c](TSetCurrItemFrm& d) {
                QWidget* view = d.dxDBGrid1->view();
                for (int i = 0; i < c.choice; ++i)
                    QTest::keyClick(view, Qt::Key_Down);
                QTest::keyClick(view, c.choice < 0 ? Qt::Key_Escape : Qt::Key_Return);
            });
            QTest::mouseClick(f.buttonPictures[3], Qt::LeftButton);
        });

        f.ActStartExecute();

        EXPECT_FALSE(f.draw().isDrawing() || f.draw().isRolling());
        EXPECT_EQ(rig.brokenRules(), QStringList());
        const int winners = rig.rows("select count(*) from AwardList").first().toInt();
        EXPECT_GE(winners, 1);
        EXPECT_LE(rig.rows(QString("select count(*) from AwardList where sTime = %1").arg(first))
                      .first()
                      .toInt(),
                  2);
        EXPECT_LE(rig.rows(QString("select count(*) from AwardList where sTime = %1").arg(other))
                      .first()
                      .toInt(),
                  4);
    }
}

} // namespace
