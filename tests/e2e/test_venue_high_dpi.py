"""A 4K projector at 200% (Xft.dpi 192, as a desktop set to double size
tells its programs): the draw screen made at 1920x1080 covers the whole
screen and shows the same layout, each of its pixels drawn by four of the
screen's, so text and lines are drawn at the screen's full resolution."""
import os
import subprocess

import a11y

LAYOUT = {
    "LayoutWidth": 1920, "LayoutHeight": 1080, "ATltle": "年会 抽奖", "gdNumer": 6,
    "titleTop": 20, "titleFontSize": 40, "NumberTop": 820, "ShowX": 1400, "ShowY": 500,
    "ShowW": 480, "ShowH": 300,
}


def test(s):
    with open(os.path.join(s.dir, "config.ini"), "w", encoding="gbk", newline="") as f:
        f.write("[config]\r\n" + "".join(f"{k}={v}\r\n" for k, v in LAYOUT.items()))
    subprocess.run(["xrdb", "-merge", "-"], input="Xft.dpi: 192\n", text=True, env=s.env,
                   check=True)
    s.launch()
    geometry = s.window_geometry()
    assert geometry[2:] == (3840, 2160), geometry

    # The accessibility bus gives the layout's own pixels: nothing was scaled
    # by the layout, the screen's double size did it all.
    x, y, w, _ = s.extents(s.find("label", LAYOUT["ATltle"]))
    assert (x, y, w) == (0, 20, 1920), (x, y, w)
    assert s.extents(s.find(None, "中奖区")) == (1400, 500, 480, 300)
    _, y, _, h = s.extents(s.find("label", "000000"))
    assert y == 820 and h < 1080 - 820, (y, h)


if __name__ == "__main__":
    a11y.main(test, width=3840, height=2160)
