"""A laptop (the primary screen, 1280x720) and a projector (1920x1080) beside
it, as two monitors of one X screen: the draw screen opens on the projector,
its dialogs and message boxes on the laptop, the messages of the start among
them; F12 moves it; the projector unplugged and plugged in
again during a draw takes the draw screen along, laid out anew each time with
every element on the screen, closes and brings back the console on the
laptop, and the draw ends with all its winners. A font
the laptop raises to its smallest size comes back to the projector at its own
size."""
import os
import subprocess

import a11y

LAPTOP = (0, 0, 1280, 720)
CONSOLE = "抽奖控制台"
PROJECTOR = (1280, 0, 1920, 1080)

# Made on a 1920x1080 screen, with elements near its lower edge and a font of
# 80 points: on the laptop all of it is scaled by 2/3, the status line's 14
# points up to the smallest size, 12.
LAYOUT = {
    "LayoutWidth": 1920, "LayoutHeight": 1080, "ATltle": "年会 抽奖", "gdNumer": 6,
    "titleTop": 20, "titleFontSize": 40, "adTop": 120, "NumberTop": 820,
    "gdFontSize": 80, "gdTop": 960, "buttonTop": 1000, "ShowX": 1400, "ShowY": 500,
    "ShowW": 480, "ShowH": 300, "ShowR": 3, "AdFontSize": 14,
}


def on(s, screen):
    s.wait_for(lambda: s.window_geometry() == screen, f"the draw screen at {screen}")


def inside(s, acc, screen):
    x, y, w, h = s.extents(acc)
    sx, sy, sw, sh = screen
    return w > 0 and h > 0 and sx <= x and sy <= y and x + w <= sx + sw and y + h <= sy + sh


def all_inside(s, elements, screen):
    def probe():
        out = [s.text(e) or e.name for e in elements if not inside(s, e, screen)]
        return not out or None
    try:
        s.wait_for(probe, f"every element inside {screen}", timeout=15)
    except a11y.Failure:
        raise a11y.Failure("outside " + str(screen) + ": " + ", ".join(
            f"{e.name or s.text(e)} {s.extents(e)}" for e in elements if not inside(s, e, screen)))


def test(s):
    with open(os.path.join(s.dir, "config.ini"), "w", encoding="gbk", newline="") as f:
        f.write("[config]\r\n" + "".join(f"{k}={v}\r\n" for k, v in LAYOUT.items()))
    s.monitors(("LAPTOP", LAPTOP), ("PROJ", PROJECTOR))

    # The messages of the start, which come once the draw screen shows, open
    # on the laptop, not before the hall.
    s.sql("update AwardItem set IsExec = 1")
    s.program = subprocess.Popen([os.path.join(s.dir, "Tombolix")], cwd=s.dir, env=s.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.wait_for(s._find_app, "the program on the accessibility bus", timeout=60)
    message = s.alert("奖项已经抽完")
    assert inside(s, message, LAPTOP), s.extents(message)
    s.program.kill()
    s.program.wait()

    s.sql("update AwardItem set IsExec = 0, iNumber = 3")
    s.launch()
    on(s, PROJECTOR)

    elements = [s.find("label", LAYOUT["ATltle"]), s.find("label", a11y.re.compile("^现在抽取:")),
                s.find("label", a11y.re.compile("^本次中奖者是")), s.find("label", "000000"),
                s.find(None, "中奖区"), s.find(None, "按钮栏"), s.find("image", "开始"),
                s.find("image", "退出系统")]
    all_inside(s, elements, PROJECTOR)
    title = s.extents(elements[0])
    assert title[1] == 20 and title[2] == 1920, f"the title unscaled on its own size: {title}"

    # A dialog opens over the console, on the laptop.
    s.key("F8")
    dialog = s.find("dialog", "设置新奖项")
    assert inside(s, dialog, LAPTOP), s.extents(dialog)
    s.key("Escape", window="设置新奖项")
    s.wait_gone(dialog)
    question = s.key_until("Escape", lambda: s.alert("真的要退出系统吗", timeout=0.5),
                           "the exit question")
    assert inside(s, question, LAPTOP), s.extents(question)
    s.answer(question, "否")

    status_height = s.extents(elements[1])[3]
    s.key("F12")
    on(s, LAPTOP)
    all_inside(s, elements, LAPTOP)
    s.key("F12")
    on(s, PROJECTOR)
    s.wait_for(lambda: s.extents(elements[1])[3] == status_height or None,
               f"the status line {status_height} pixels high again, not "
               f"{s.extents(elements[1])[3]}", timeout=5)

    rolling = elements[2]
    first = s.text(rolling)
    s.key_until("Return", lambda: s.text(rolling) != first, "the names to roll")

    s.monitors(("LAPTOP", LAPTOP))
    on(s, LAPTOP)
    s.wait_for(lambda: s.window_id(CONSOLE) is None, "the console closed")
    all_inside(s, elements, LAPTOP)
    now = s.text(rolling)
    s.wait_for(lambda: s.text(rolling) != now, "the names still rolling on the laptop")
    title = s.extents(elements[0])
    assert (title[1], title[2]) == (13, 1280), f"the title scaled by 2/3: {title}"

    s.monitors(("LAPTOP", LAPTOP), ("PROJ", PROJECTOR))
    on(s, PROJECTOR)
    s.wait_for(lambda: s.window_id(CONSOLE), "the console back")
    all_inside(s, elements, PROJECTOR)
    assert s.sql("select count(*) from AwardList") == [["0"]], "a winner before the stop"

    s.key("Return")
    s.wait_for(lambda: s.sql("select count(*) from AwardList") == [["3"]], "three winners",
               timeout=90)
    names = [row[0] for row in s.sql("select sName from AwardList")]
    panel = elements[4]
    labels = s.wait_for(lambda: [l for l in s.find_all("label", within=panel)
                                 if any(n in (l.name or "") for n in names)] or None,
                        "the winners in the panel")
    assert len(labels) == 3, [l.name for l in labels]
    all_inside(s, labels, PROJECTOR)

    # Unplugged after the draw: the winners stay in the panel, on the laptop.
    s.monitors(("LAPTOP", LAPTOP))
    on(s, LAPTOP)
    all_inside(s, labels + elements, LAPTOP)
    assert s.sql("select count(*) from AwardList") == [["3"]]


if __name__ == "__main__":
    a11y.main(test, width=3200, height=1080)
