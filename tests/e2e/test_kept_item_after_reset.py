"""An item that the initialisation keeps (iSeq 9999) keeps its count, on the
real program with its real message boxes: drawn 2 of 3 before F10 → 初始化,
it has one place left afterwards, and a draw of three fixes one winner and
finishes the item."""
import re
import time

import a11y

OK = re.compile(r"^(确定|OK)")
SETUP = "系统设置"


def test(s):
    with open(f"{s.dir}/config.ini", "wb") as f:
        f.write("[config]\r\nIsBlank=0\r\n".encode("gbk"))
    kept = s.sql("select RecNo from AwardItem order by iSeq limit 1;")[0][0]
    s.sql(f"delete from AwardItem where RecNo <> {kept};"
          f"update AwardItem set iSeq = 9999, SumNumber = 3, iNumber = 3, ExcNum = 2, IsExec = 0;"
          f"delete from AwardList;"
          f"insert into AwardList (sNo, sName, sTime, sCompcode) "
          f"select EmpCode, EmpName, {kept}, CompCode from EmpNo order by RecNo limit 2;")
    # Winners the journal never saw: the start's check says so, and 是 goes on.
    s.launch(window=False)
    s.answer(s.alert("启动时核查了事件日志"), "是")
    s.find(None, a11y.MAIN_TITLE, timeout=60)

    dialog = s.key_until("F10", lambda: s.find("dialog", SETUP, timeout=0.5),
                         "the settings dialog")
    s.click(s.find("push button", "初始化", within=dialog))
    s.answer(s.alert("初始化完成!"), OK)
    s.click(s.find("push button", "确认", within=dialog))
    s.wait_gone(dialog)
    assert s.sql("select count(*) from AwardList;") == [["0"]]
    assert s.sql("select ExcNum, IsExec from AwardItem;") == [["2", "0"]]

    s.key("Return")
    time.sleep(1.0)
    s.key("Return")
    s.wait_for(lambda: s.sql("select count(*) from AwardList;") == [["1"]], "the one winner")
    # Three winners would take three pauses of a second each.
    time.sleep(4.0)
    assert s.sql("select count(*) from AwardList;") == [["1"]]
    assert s.sql("select ExcNum, IsExec from AwardItem;") == [["3", "1"]]
    s.wait_for(lambda: "未设置奖项或全部奖项已抽完!" in s.labels(), "the status line of no open item")
    s.no_alert()
    assert s.running()


if __name__ == "__main__":
    a11y.main(test)
