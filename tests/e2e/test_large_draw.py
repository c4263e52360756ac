"""A draw of 200 winners set through F8, on the real program with the draw
screen on a 1920x1080 projector beside the laptop's console: F8 stores an
item of 200 drawn 200 at a time, one draw fixes them all, the winner panel
pages them, and the console's 暂停翻页, 下一页 and 上一页 hold and turn the
projector's pages. Screenshots of the projector with 10 and with 200
winners go to $TOMBOLIX_SHOTS when it names a folder."""
import os
import re
import subprocess
import time

import a11y
from test_venue_screens import LAPTOP, PROJECTOR, inside, on

CONSOLE = "抽奖控制台"
PAGE = re.compile(r"^第 (\d+)/(\d+) 页$")


def shoot(s, name):
    folder = os.environ.get("TOMBOLIX_SHOTS")
    if not folder:
        return
    x, y, w, h = PROJECTOR
    subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                    os.path.join(folder, f"{name}.png")], env=s.env, check=False)


def page_mark(s):
    marks = [l for l in s.find_all("label", PAGE) if inside(s, l, PROJECTOR)]
    return marks[0].name if marks else None


def test(s):
    ini = os.path.join(s.dir, "config.ini")
    with open(ini, encoding="gbk", newline="") as f:
        config = re.sub(r"\r\nBatchAtOnce=\d", "", f.read())
    with open(ini, "w", encoding="gbk", newline="") as f:
        f.write(config.replace("[config]\r\n", "[config]\r\nBatchAtOnce=1\r\n", 1))
    s.sql("delete from AwardItem; "
          "insert into AwardItem (iSeq, ItemName, Awards, SumNumber, iNumber, IsExec, ExcNum) "
          "values (1, '二等奖', '平板电脑', 10, 10, 0, 0)")
    s.monitors(("LAPTOP", LAPTOP), ("PROJ", PROJECTOR))
    s.launch()
    on(s, PROJECTOR)
    s.wait_for(lambda: s.window_geometry(CONSOLE) == LAPTOP, "the console on the laptop")

    dialog = s.key_until("F8", lambda: s.find("dialog", "设置新奖项", timeout=0.5),
                         "the new prize item dialog", window=CONSOLE)
    s.type_into(s.find("text", "奖项名称", within=dialog), "纪念奖")
    s.type_into(s.find("text", "中奖人数", within=dialog), "200")
    s.type_into(s.find("text", "每次抽中", within=dialog), "200")
    s.key("Return", window="设置新奖项")
    s.answer(s.alert("你确定要增加新的奖项吗"), "是")
    s.wait_gone(dialog)
    assert s.sql("select SumNumber, iNumber from AwardItem where ItemName = '纪念奖'") == \
        [["200", "200"]]

    first, memorial = (s.sql(f"select RecNo from AwardItem where ItemName = '{name}'")[0][0]
                       for name in ("二等奖", "纪念奖"))
    a11y.draw(s, first, 10, window=CONSOLE, roll=1.5, timeout=120)
    time.sleep(2)
    assert page_mark(s) is None, "10 names paged"
    shoot(s, "39a-projector-10")

    a11y.draw(s, memorial, 200, window=CONSOLE, roll=1.5, timeout=120)
    mark = s.wait_for(lambda: page_mark(s), "the page mark on the projector")
    pages = int(PAGE.match(mark).group(2))
    assert pages > 1
    winners = {r[0] for r in s.sql("select sName from AwardList")}
    shown_names = [l for l in s.find_all("label") if inside(s, l, PROJECTOR) and
                   (l.name or "").split("\n")[0] in winners]
    assert len(shown_names) >= 200 // pages, f"{len(shown_names)} names on a page of {pages}"
    shoot(s, "39a-projector-200")

    console = s.find(None, CONSOLE)
    hold = s.find("push button", "暂停翻页", within=console)
    s.press(hold)
    s.find("push button", "继续翻页", within=console, timeout=10)
    held = page_mark(s)
    time.sleep(8)  # longer than a page's 6 seconds
    assert page_mark(s) == held, f"held on {held}, now {page_mark(s)}"
    shown = int(PAGE.match(held).group(1))
    s.press(s.find("push button", "下一页", within=console))
    after = shown % pages + 1
    s.wait_for(lambda: page_mark(s) == f"第 {after}/{pages} 页" or None, f"page {after}")
    s.press(s.find("push button", "上一页", within=console))
    s.wait_for(lambda: page_mark(s) == f"第 {shown}/{pages} 页" or None, f"page {shown} again")
    s.press(s.find("push button", "继续翻页", within=console))
    s.find("push button", "暂停翻页", within=console, timeout=10)
    s.wait_for(lambda: page_mark(s) != f"第 {shown}/{pages} 页" or None, "the pages turning",
               timeout=20)
    assert s.running()


if __name__ == "__main__":
    a11y.main(test, width=3200, height=1080)
