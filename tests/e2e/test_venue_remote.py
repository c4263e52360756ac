"""A 1280x720 projector showing a layout made at 1920x1080 from a hand-edited
file with values no screen could show: every element stands inside the screen
at a size that can be double-clicked. A presenter remote's Page Down starts
and stops a draw; in the title panel's text box its keys edit the text and
start nothing. A button held down starts one draw and fixes nothing: the
system's auto-repeat of the held key is no press."""
import os
import time

import a11y

SCREEN = (0, 0, 1280, 720)

LAYOUT = {
    "LayoutWidth": 1920, "LayoutHeight": 1080, "ATltle": "年会 抽奖", "gdNumer": 6,
    "titleTop": -5000, "titleFontSize": -3, "adTop": 99999, "AdFontSize": 0,
    "NumberTop": 1000, "gdFontSize": 5000, "gdTop": 1050, "buttonTop": -200,
    "ShowX": -900, "ShowY": 4000, "ShowW": -50, "ShowH": 0, "ShowR": 2,
}


def inside(s, acc):
    x, y, w, h = s.extents(acc)
    sx, sy, sw, sh = SCREEN
    return (w >= 8 and h >= 8 and sx <= x and sy <= y and x + w <= sx + sw and
            y + h <= sy + sh)


def test(s):
    with open(os.path.join(s.dir, "config.ini"), "w", encoding="gbk", newline="") as f:
        f.write("[config]\r\n" + "".join(f"{k}={v}\r\n" for k, v in LAYOUT.items()))
    s.sql("update AwardItem set iNumber = 2")
    s.launch()

    title = s.find("label", LAYOUT["ATltle"])
    status = s.find("label", a11y.re.compile("^现在抽取:"))
    rolling = s.find("label", a11y.re.compile("^本次中奖者是"))
    number = s.find("label", "000000")
    elements = [title, status, rolling, number, s.find(None, "中奖区"), s.find(None, "按钮栏"),
                s.find("image", "开始"), s.find("image", "退出系统")]
    outside = [f"{e.name} {s.extents(e)}" for e in elements if not inside(s, e)]
    assert not outside, "outside the screen or too small: " + ", ".join(outside)

    # The remote: Page Down starts, Page Down again fixes the winners.
    first = s.text(rolling)
    s.key_until("Next", lambda: s.text(rolling) != first, "the names to roll")
    s.key("Next")
    s.wait_for(lambda: s.sql("select count(*) from AwardList") == [["2"]], "two winners",
               timeout=90)

    # In the title panel's text box the remote's keys are the text's.
    # The bar, brought down to the top, covers the title's middle: its left
    # end takes the double-click.
    x, y, w, h = s.extents(title)
    s.focus_window(a11y.MAIN_TITLE)
    s._xdotool("mousemove", "--sync", str(x + 10), str(y + h // 2))
    s._xdotool("click", "--repeat", "2", "--delay", "80", "1")
    content = s.find("text", "内容")
    s.type_into(content, "ab")
    s.key("Next Prior Left period Right b")
    s.wait_for(lambda: s.text(content) == "a.bb" or None, "the keys in the text box")
    named = s.text(rolling)
    s.no_alert(1.0)
    assert s.text(rolling) == named, "a draw started from the text box"
    assert s.sql("select count(*) from AwardList") == [["2"]], "a draw ran"
    s.key("Escape")
    s.wait_for(lambda: not s.find_all("text", "内容"), "the panel to close")

    # Page Down held for 3 seconds: one start, and the names roll on.
    s.focus_window(a11y.MAIN_TITLE)
    s._xdotool("keydown", "Next")
    time.sleep(3)
    s._xdotool("keyup", "Next")
    rolled = s.text(rolling)
    s.wait_for(lambda: s.text(rolling) != rolled or None, "the names rolling after the hold")
    assert s.sql("select count(*) from AwardList") == [["2"]], "the held button fixed winners"
    s.key("Next")
    s.wait_for(lambda: s.sql("select count(*) from AwardList") == [["4"]], "one more draw",
               timeout=90)
    s.no_alert(1.5)
    assert s.sql("select count(*) from AwardList") == [["4"]], "more than one draw"


if __name__ == "__main__":
    a11y.main(test, width=1280, height=720)
