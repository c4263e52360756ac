"""The operator's console on two monitors under a real window manager
(openbox): it shows what the event holds after every change, and keys go to
the chooser that is open whichever window has them.

After a draw, the console's journal and fingerprint are the projector's.
Delete pressed on the draw screen opens the chooser on the laptop; Esc
pressed on the draw screen closes it, and no exit question opens; keys then
reach the program without a click, also after each dialog closes (F9, F8).
The item F8 adds shows among the console's items to come. A winner marked
absent (Delete, Enter on the draw screen, 是) makes the console's round the
re-draw of that item, with the absence in its journal and fingerprint; the
projector's 补抽 line stays while the re-draw rolls and fixes its winner.
Screenshots of both monitors go to $TOMBOLIX_SHOTS when it names a folder."""
import re
import time

import a11y
from test_console import CONSOLE, shoot
from test_venue_screens import LAPTOP, PROJECTOR, inside

CHOOSER = "选择缺席的中奖者（回车确定，Esc 取消）"
# The console says under it what the start's check found.
FINGERPRINT = re.compile("^日志指纹 [0-9a-f]{16}（第 \\d+ 条）(\n|$)")


def fingerprints(s):
    """The fingerprint shown on each monitor."""
    return {("projector" if inside(s, label, PROJECTOR) else "laptop"): label.name.split("\n")[0]
            for label in s.find_all("label", FINGERPRINT)}


def follows(s, what):
    """Both fingerprints are the journal's last entry, and so is the first
    line of the console's journal."""
    recno, hash16, kind = s.sql("select RecNo, substr(Hash, 1, 16), Kind from Journal "
                                "order by RecNo desc limit 1")[0]
    want = f"日志指纹 {hash16}（第 {recno} 条）"
    s.wait_for(lambda: fingerprints(s) == {"projector": want, "laptop": want} or None,
               f"both monitors showing {want} after {what}")
    journal = s.find("list", "最近日志")
    lines = [i.name for i in s.find_all("list item", within=journal)]
    return lines[0] if lines else ""


def dialog_by_key(s, key, title):
    """The key pressed to whatever window has the keys, no click before it,
    opens the dialog; Esc, pressed the same way, closes it."""
    s._xdotool("key", key)
    dialog = s.find("dialog", title)
    assert inside(s, dialog, LAPTOP), f"{title} at {s.extents(dialog)}"
    return dialog


def test(s):
    with open(f"{s.dir}/config.ini", "ab") as f:
        f.write("\r\nIsBlank=0\r\n".encode("gbk"))
    item, name, prize = s.sql("select RecNo, ItemName, Awards from AwardItem "
                              "order by iSeq, RecNo limit 1")[0]
    s.sql(f"update AwardItem set SumNumber = 5, iNumber = 2, ExcNum = 0, IsExec = 0 "
          f"where RecNo = {item}")
    s.monitors(("LAPTOP", LAPTOP), ("PROJ", PROJECTOR))
    s.launch()
    s.wait_for(lambda: inside(s, s.find(None, CONSOLE), LAPTOP) or None, "the console on the laptop")
    s.wait_for(lambda: inside(s, s.find("label", re.compile("^现在抽取:")), PROJECTOR) or None,
               "the draw screen on the projector")

    a11y.draw(s, item, 2)
    time.sleep(2.0)  # the last winner's pause and the draw's end
    assert "中奖" in follows(s, "the draw")

    # Delete and Esc on the draw screen: the chooser opens on the laptop and
    # Esc closes it there; no question opens over it.
    s.key("Delete")
    chooser = s.find("list", CHOOSER)
    assert inside(s, chooser, LAPTOP), f"the chooser at {s.extents(chooser)}"
    shoot(s, "chooser")
    s.key("Escape")
    s.wait_gone(chooser)
    s.no_alert(2.0)

    # Keys reach the program with no click, after the chooser and after each
    # dialog has closed.
    dialog = dialog_by_key(s, "F9", "选择奖项")
    s._xdotool("key", "Escape")
    s.wait_gone(dialog)
    dialog = dialog_by_key(s, "F8", "设置新奖项")
    s._xdotool("key", "Return")
    s.answer(s.alert("你确定要增加新的奖项吗"), "是")
    s.wait_gone(dialog)
    added = s.sql("select ItemName from AwardItem order by RecNo desc limit 1")[0][0]
    items = s.find("list", "待抽奖项")
    s.wait_for(lambda: any(i.name.startswith(added + "  ") for i in
                           s.find_all("list item", within=items)) or None,
               f"{added} among the console's items to come")
    dialog = dialog_by_key(s, "F11", "获奖名单")
    s._xdotool("key", "Escape")
    s.wait_gone(dialog)

    # The second winner absent, chosen with keys pressed on the draw screen.
    s.key("Delete")
    chooser = s.find("list", CHOOSER)
    s.key("Down Return")
    box = s.alert("缺席，作废这次中奖并补抽一位？")
    assert inside(s, box, LAPTOP), f"the question at {s.extents(box)}"
    s.answer(box, "是")
    s.wait_gone(chooser)
    s.wait_for(lambda: len(a11y.winners(s, item)) == 1, "the absence recorded")
    s.find("label", f"当前奖项：{name}（补抽）")
    s.find("label", "名额：补抽 1 位")
    assert "缺席" in follows(s, "the absence")
    shoot(s, "absent")

    # The re-draw: its line stays on the projector until it ends.
    redraw = f"补抽:{name}, 奖品:{prize}, 共:1人"
    s.key("Return")
    time.sleep(1.0)  # the names roll
    s.wait_for(lambda: redraw in s.labels(), "the 补抽 line while the re-draw rolls", timeout=10)
    s.key("Return")
    seen = []
    end = time.monotonic() + 60
    while True:
        # Read before the winners, so a line read counts only while the
        # re-draw's winner was still unrecorded after it.
        shown = redraw in s.labels()
        if len(a11y.winners(s, item)) >= 2:
            break
        assert time.monotonic() < end, "timed out waiting for the re-draw's winner"
        seen.append(shown)
        time.sleep(0.1)
    assert all(seen), "the 补抽 line gone while the re-draw fixed its winner"
    s.wait_for(lambda: s.find_all("label", re.compile("^名额：共 5，已抽 2")) or None,
               "the console back on the item")
    follows(s, "the re-draw")


if __name__ == "__main__":
    a11y.main(test, width=3200, height=1080, window_manager=True)
