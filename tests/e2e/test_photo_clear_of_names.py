"""The winner's photo never covers a name of the winner panel nor the status
line: the demo's layout with a photo folder on screens of 1280x720, 1366x768
and 1920x1080, draws of 1, 10 and 20 winners each; then a hand-made layout
that puts the photo over the panel's right columns and the status line, as
an older demo did. Every rectangle is read over the accessibility bus."""
import os
import re
import subprocess
import time

import a11y

SHOTS = os.environ.get("TOMBOLIX_PHOTO_SHOTS")  # a folder to keep the screenshots in
SIZES = [(1280, 720), (1366, 768), (1920, 1080)]
PER_DRAW = [1, 10, 20]
# The place an older demo gave the photo, over the panel and the status line.
OVER_THE_NAMES = {"PhotoX": 760, "PhotoY": 100}


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def write_layout(s, changes):
    """The demo's layout as the build writes it, with the changes."""
    path = os.path.join(s.dir, "config.ini")
    if os.path.exists(path):
        os.remove(path)
    subprocess.run([os.path.join(s.dir, "tombolix-db"), "screen", path], check=True)
    text = open(path, encoding="gbk").read()
    for key, value in changes.items():
        text, found = re.subn(rf"^{key}=.*$", f"{key}={value}", text, flags=re.M)
        if not found:
            text += f"{key}={value}\r\n"
    with open(path, "w", encoding="gbk", newline="") as f:
        f.write(text)


def panel_names(s):
    """The names the winner panel shows now."""
    return {l.name for l in s.find_all("label", within=s.find(None, "中奖区")) if l.name}


def draw(s, winners, what):
    """One draw; the names of its winners once all are recorded."""
    before = int(s.sql("select count(*) from AwardList;")[0][0])
    shown = panel_names(s)
    # On a busy machine the screen may still be settling after a resize or
    # the last draw and let an Enter pass: the panel empties once the names
    # roll, and only then is the stop sent.
    for attempt in range(2):
        s.key("Return")
        if not shown:
            break
        try:
            s.wait_for(lambda: not (panel_names(s) & shown) or None,
                       f"the names rolling for {what}", timeout=10)
            break
        except a11y.Failure:
            if attempt:
                raise
    time.sleep(0.9)
    s.key("Return")
    s.wait_for(lambda: s.sql("select count(*) from AwardList;") == [[str(before + winners)]],
               f"{winners} winners of {what}", timeout=120)
    return [row[0] for row in s.sql(f"select sName from AwardList order by RecNo "
                                    f"limit {winners} offset {before};")]


def check(s, names, status, what):
    panel = s.find(None, "中奖区")
    photo = s.wait_for(lambda: max(s.find_all(None, "照片：" + names[-1]),
                                   key=lambda p: s.extents(p)[2] * s.extents(p)[3],
                                   default=None), f"the photo of {names[-1]}")
    place = s.extents(photo)
    assert place[2] > 0 and place[3] > 0, (what, "the photo shows", place)
    shown = s.wait_for(lambda: [l for l in s.find_all("label", within=panel)
                                if any(n in (l.name or "") for n in names)] or None,
                       f"the names of {what} in the panel")
    covered = [(l.name, s.extents(l)) for l in shown + [status] if overlap(s.extents(l), place)]
    print(f"{what}: photo at {place}, {len(shown)} names shown", flush=True)
    if SHOTS:
        from PIL import ImageGrab
        ImageGrab.grab(xdisplay=s.display).save(
            os.path.join(SHOTS, re.sub(r"\W+", "-", what) + ".png"))
    assert not covered, f"{what}: the photo at {place} covers {covered}"


def test(s):
    os.mkdir(os.path.join(s.dir, "photos"))
    write_layout(s, {"BatchAtOnce": 1, "iTime": 5})
    items = [(n, n) for _ in SIZES for n in PER_DRAW] + [(10, 10)]
    s.sql("delete from AwardItem; insert into AwardItem (iSeq, ItemName, Awards, SumNumber, "
          "iNumber, IsExec, ExcNum) values "
          + ",".join(f"({i + 1}, '奖项{i + 1}', '奖品', {total}, {each}, 0, 0)"
                     for i, (total, each) in enumerate(items)) + ";")
    s.monitors(("LAPTOP", (0, 0) + SIZES[0]))
    s.launch()
    status = s.find("label", re.compile("^现在抽取:"))
    for width, height in SIZES:
        s.monitors(("LAPTOP", (0, 0, width, height)))
        s.wait_for(lambda: s.window_geometry() == (0, 0, width, height),
                   f"the draw screen at {width}x{height}")
        for winners in PER_DRAW:
            what = f"{width}x{height} {winners} winners"
            check(s, draw(s, winners, what), status, what)

    # A hand-made layout with the photo over the names: the photo moves.
    s.program.kill()
    s.program.wait()
    write_layout(s, dict(OVER_THE_NAMES, BatchAtOnce=1, iTime=5))
    s.monitors(("LAPTOP", (0, 0) + SIZES[1]))
    s.launch()
    status = s.find("label", re.compile("^现在抽取:"))
    what = f"{SIZES[1][0]}x{SIZES[1][1]} the photo asked over the names"
    check(s, draw(s, 10, what), status, what)


if __name__ == "__main__":
    a11y.main(test, width=1920, height=1080)
