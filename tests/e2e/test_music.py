"""The background music on the real program. The demo's back.wma plays: the
console's music line reads 正在播放 and its position moves on, with no box.
A music file that cannot be played is told on the console, naming the file,
and the console's line says so."""
import os
import re

import a11y
from test_venue_screens import LAPTOP, PROJECTOR, inside, on

PLAYING = re.compile(r"^背景音乐：back\.wma，正在播放 (\d+):(\d\d) / 0:35$")
OK = re.compile(r"^(确定|OK)")


def position(s):
    """Seconds played, as the console's line shows them; None while it does
    not read 正在播放."""
    line = next(iter(s.find_all("label", PLAYING)), None)
    found = PLAYING.search(line.name) if line else None
    return int(found[1]) * 60 + int(found[2]) if found else None


def set_music(s, path):
    ini = os.path.join(s.dir, "config.ini")
    with open(ini, "rb") as f:
        text = f.read().decode("gbk")
    text = re.sub(r"(?m)^backSound=.*\r?\n", "", text)
    text = text.replace("[config]\r\n", f"[config]\r\nbackSound={path}\r\n", 1)
    with open(ini, "wb") as f:
        f.write(text.encode("gbk"))


def test(s):
    s.monitors(("LAPTOP", LAPTOP), ("PROJ", PROJECTOR))
    s.launch()
    on(s, PROJECTOR)
    first = s.wait_for(lambda: position(s) is not None and [position(s)], "the music playing")[0]
    s.wait_for(lambda: (position(s) or 0) >= first + 2, f"the music past {first + 2} s")
    s.no_alert(1.0)
    s.answer(s.key_until("Escape", lambda: s.alert("真的要退出系统吗", timeout=0.5),
                         "exit question", window="抽奖控制台"), "是")
    assert s.wait_exit() == 0

    # Damaged past reading: nothing in it says what it holds.
    broken = os.path.join(s.dir, "broken.mp3")
    with open(broken, "wb") as f:
        f.write(bytes(64 * 1024))
    set_music(s, broken)
    s.launch()
    on(s, PROJECTOR)
    box = s.alert("背景音乐不能播放")
    text = s.alert_text(box)
    assert f"背景音乐不能播放：{broken}" in text and "抽奖照常进行" in text, text
    assert inside(s, box, LAPTOP), f"the notice opened at {s.extents(box)}"
    s.answer(box, OK)
    s.find("label", "背景音乐：broken.mp3，不能播放")
    s.no_alert(1.0)


if __name__ == "__main__":
    a11y.main(test)
