"""The operator's console: with the draw screen on the projector, the laptop
(the primary screen) shows 抽奖控制台 with its named parts; the dialogs, the
password box and the exit question open on the laptop, whichever window had
the keys, and the password box keeps its keys there; the presenter's key held in the console starts one draw on the projector,
Enter there fixes its winners, and the console lists the winners AwardList holds, newest first;
with nobody left to win, the draw's notice opens on the console with the keys while its copy shows
on the projector; F12 brings the draw screen
to the laptop and the console goes, F12 again and it is back. Screenshots of
both monitors go to $TOMBOLIX_SHOTS when it names a folder."""
import os
import re
import subprocess
import time

import a11y
from test_venue_screens import LAPTOP, PROJECTOR, inside, on

CONSOLE = "抽奖控制台"
BUTTONS = ["开始/停止 (Enter)", "当前奖项 (F9)", "设置奖项 (F8)", "获奖名单 (F11)",
           "系统设置 (F10)", "黑白名单 (F2)", "退出 (Esc)"]


def shoot(s, name):
    folder = os.environ.get("TOMBOLIX_SHOTS")
    if not folder:
        return
    time.sleep(1)  # the console's copy of the draw screen follows within a second
    for monitor, (x, y, w, h) in (("laptop", LAPTOP), ("projector", PROJECTOR)):
        subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                        os.path.join(folder, f"{name}-{monitor}.png")], env=s.env, check=False)


def opens_on_laptop(s, key, window, find, close_key="Escape"):
    """The key pressed in `window` opens what `find` finds, inside the laptop."""
    shown = s.key_until(key, lambda: find(0.5), f"what {key} opens", window=window)
    assert inside(s, shown, LAPTOP), f"{key} opened at {s.extents(shown)}"
    return shown


def test(s):
    s.sql("update AwardItem set iNumber = 3")
    s.monitors(("LAPTOP", LAPTOP), ("PROJ", PROJECTOR))
    s.launch()
    on(s, PROJECTOR)
    s.wait_for(lambda: s.window_geometry(CONSOLE) == LAPTOP, "the console maximised on the laptop")
    console = s.find(None, CONSOLE)
    parts = [s.find("label", re.compile("^当前奖项：.+")), s.find("label", re.compile("^奖品：")),
             s.find("label", re.compile("^名额：共 \\d+，已抽 0")),
             s.find("label", re.compile("^可中奖人数：[1-9]")), s.find(None, "抽奖屏幕画面"),
             s.find("table", "中奖者"), s.find("list", "待抽奖项"), s.find("list", "最近日志")]
    parts += [s.find("push button", name, within=console) for name in BUTTONS]
    outside = [p.name for p in parts if not inside(s, p, LAPTOP)]
    assert not outside, f"outside the laptop: {outside}"
    items = s.find_all("list item", within=parts[6])
    assert len(items) == int(s.sql("select count(*) from AwardItem where IsExec = 0")[0][0])

    # Keys pressed in either window; what they open stands on the laptop.
    for key, window, title in (("F10", CONSOLE, "系统设置"), ("F10", a11y.MAIN_TITLE, "系统设置"),
                               ("F8", CONSOLE, "设置新奖项"), ("F9", a11y.MAIN_TITLE, "选择奖项"),
                               ("F11", CONSOLE, "获奖名单")):
        dialog = opens_on_laptop(s, key, window,
                                 lambda t, title=title: s.find("dialog", title, timeout=t))
        s.key("Escape", window=title)
        s.wait_gone(dialog)
    s.key("ctrl+x", window=CONSOLE)
    box = opens_on_laptop(s, "F2", a11y.MAIN_TITLE,
                          lambda t: s.find("password text", "密码：", timeout=t))
    # The password box keeps its keys on the console: Enter takes the password.
    s.key("9 4 7 Return", window=CONSOLE)
    lists = s.find("dialog", "系统设置")
    assert inside(s, lists, LAPTOP), f"the lists at {s.extents(lists)}"
    s.press(s.find("push button", "取消", within=lists))
    s.wait_gone(lists)
    assert s.sql("select count(*) from AwardList") == [["0"]], "Enter in the box drew"
    question = opens_on_laptop(s, "Escape", a11y.MAIN_TITLE,
                               lambda t: s.alert("真的要退出系统吗", timeout=t))
    s.answer(question, "否")

    # The presenter's Page Down held in the console for 3 s starts one draw on
    # the projector and stops nothing; Enter there stops it.
    rolling = s.find("label", re.compile("^本次中奖者是"))
    first = s.text(rolling)
    s.focus_window(CONSOLE)
    s._xdotool("keydown", "Next")
    time.sleep(3)
    s._xdotool("keyup", "Next")
    rolled = s.text(rolling)
    assert rolled != first, "no draw started from the console"
    s.wait_for(lambda: s.text(rolling) != rolled or None, "the names rolling after the hold")
    assert s.sql("select count(*) from AwardList") == [["0"]], "the held button fixed winners"
    shoot(s, "rolling")
    s.key("Return", window=CONSOLE)
    s.wait_for(lambda: s.sql("select count(*) from AwardList") == [["3"]], "three winners",
               timeout=90)
    winners = [r[:2] for r in s.sql("select sNo, sName from AwardList order by RecNo desc")]
    table = parts[5]
    s.wait_for(lambda: [r[:2] for r in s.table(table)[1]] == winners or None,
               f"the console listing {winners}, not {s.table(table)[1]}", timeout=20)
    assert all(r[2] for r in s.table(table)[1]), f"departments: {s.table(table)[1]}"
    s.wait_for(lambda: s.find_all("label", re.compile("^名额：共 \\d+，已抽 3")) or None,
               "three places drawn on the console")
    shoot(s, "drawn")

    # Nobody left who may win (the items' range is a factory without staff):
    # the draw's notice opens on the console and keeps the keys there, and
    # its copy stands over the draw on the projector until it is answered.
    s.sql("create table if not exists AwardRange (RecNo integer primary key autoincrement, "
          "ItemRecNo integer, CompCode text(100), DartNo text(50)); "
          "insert into AwardRange (ItemRecNo, CompCode, DartNo) "
          "select RecNo, '无人工厂', '' from AwardItem")
    notice = "没有可以中奖的人员了！"
    # Enter during the last winner's pause is that draw's; pressed again
    # once it has ended, it starts the next.
    box = s.key_until("Return", lambda: s.alert(notice, timeout=0.5), "the notice",
                      window=CONSOLE, wait=3, tries=4)
    assert inside(s, box, LAPTOP), f"the notice at {s.extents(box)}"
    copy = s.wait_for(lambda: next((l for l in s.find_all("label", notice)
                                    if inside(s, l, PROJECTOR)), None),
                      "the notice's copy on the projector")
    shoot(s, "notice")
    s._xdotool("key", "Return")  # to the window that has the keys
    s.wait_gone(box)
    s.wait_gone(copy)

    # F12 brings the draw screen to the laptop: no console; again, and it is back.
    s.key("F12", window=CONSOLE)
    on(s, LAPTOP)
    s.wait_for(lambda: s.window_geometry(CONSOLE) is None, "the console gone")
    s.key("F12")
    on(s, PROJECTOR)
    s.wait_for(lambda: s.window_geometry(CONSOLE) == LAPTOP, "the console back on the laptop")


if __name__ == "__main__":
    a11y.main(test, width=3200, height=1080)
