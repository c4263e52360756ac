"""A no-show re-drawn on the spot, on the real program: a draw of five fills
the first item and the program moves on; Delete marks two of the five absent
(是 in the real question), and the next Enter draws exactly those two places
of the first item, by the rules, and returns to the item it was on. AwardList,
tombolix-db verify and the printed report agree."""
import os
import re
import subprocess
import time

import a11y

SHOTS = os.environ.get("TOMBOLIX_NOSHOW_SHOTS")  # a folder to keep the screenshots in
CHOOSER = "选择缺席的中奖者（回车确定，Esc 取消）"


def shot(s, name):
    if SHOTS:
        from PIL import ImageGrab
        ImageGrab.grab(xdisplay=s.display).save(os.path.join(SHOTS, name))


def mark_absent(s, downs):
    s.key("Delete")
    chooser = s.find("list", CHOOSER)
    if downs == 1:
        time.sleep(0.5)
        shot(s, "chooser.png")
    for _ in range(downs):
        s.key("Down")
    s.key("Return")
    box = s.alert("缺席，作废这次中奖并补抽一位？")
    asked = s.alert_text(box)
    s.answer(box, "是")
    s.wait_gone(chooser)
    return asked


def test(s):
    # The build's layout, with the white list off: every winner from the pool.
    with open(f"{s.dir}/config.ini", "ab") as f:
        f.write("\r\nIsBlank=0\r\n".encode("gbk"))
    (first, name, prize), (second, second_name) = (
        s.sql("select RecNo, ItemName, Awards from AwardItem order by iSeq, RecNo limit 1;")[0],
        s.sql("select RecNo, ItemName from AwardItem order by iSeq, RecNo limit 1 offset 1;")[0])
    s.sql(f"update AwardItem set SumNumber = 5, iNumber = 5, ExcNum = 0, IsExec = 0 "
          f"where RecNo = {first};"
          f"update AwardItem set iNumber = 2 where RecNo = {second};")
    s.launch()

    a11y.draw(s, first, 5, timeout=a11y.DEFAULT_TIMEOUT)
    time.sleep(2.0)  # the last winner's pause and the end of the draw
    drawn = a11y.winners(s, first)
    s.wait_for(lambda: any(l.startswith("现在抽取:" + second_name) for l in s.labels()),
               "the program on the next item")

    # The second and, of the four left in the chooser, the fourth (the fifth
    # drawn).
    asked = mark_absent(s, 1)
    assert f"（工号 {drawn[1]}）" in asked, asked
    s.wait_for(lambda: len(a11y.winners(s, first)) == 4, "the first absence")
    mark_absent(s, 3)
    s.wait_for(lambda: len(a11y.winners(s, first)) == 3, "the second absence")
    absent = [drawn[1], drawn[4]]
    assert a11y.winners(s, first) == [drawn[0], drawn[2], drawn[3]]
    assert sorted(r[0] for r in s.sql("select sNo from AwardBlank;")) == sorted(absent)
    s.wait_for(lambda: f"补抽:{name}, 奖品:{prize}, 共:2人" in s.labels(), "the re-draw's status")
    shot(s, "marked.png")

    a11y.draw(s, first, 5, timeout=a11y.DEFAULT_TIMEOUT)
    time.sleep(2.0)  # the last winner's pause and the end of the draw
    after = a11y.winners(s, first)
    redrawn = after[3:]
    assert after[:3] == [drawn[0], drawn[2], drawn[3]], after
    assert len(redrawn) == 2 and not set(redrawn) & set(drawn), (drawn, after)
    assert a11y.winners(s, second) == []
    s.wait_for(lambda: any(l.startswith("现在抽取:" + second_name) for l in s.labels()),
               "the program back on the next item")
    shot(s, "redrawn.png")
    s.no_alert()

    verdict = subprocess.run([os.path.join(s.dir, "tombolix-db"), "verify",
                              os.path.join(s.dir, "config.dll")],
                             capture_output=True, text=True)
    assert verdict.returncode == 0 and verdict.stdout.startswith("OK "), verdict.stdout
    assert s.sql("select count(*) from Journal where Kind = 'absent';") == [["2"]]

    report = os.path.join(s.dir, "报告.pdf")
    s.key("F11")
    s.find("table", "获奖名单")
    s.key("F9", window="获奖名单")
    chooser = s.find("dialog", re.compile(r"^(?!获奖名单$)"))
    s.type_into(s.find("text", within=chooser), report)
    s.key("Return", window=chooser)
    s.answer(s.alert("报告已保存"), re.compile(r"^(确定|OK)"))
    text = subprocess.run(["pdftotext", "-layout", report, "-"], capture_output=True, text=True,
                          check=True).stdout
    assert "缺席补抽" in text, text
    for gone, came in zip(absent, redrawn):
        assert re.search(re.escape(gone) + r"\s+\S+\s+缺席于 [0-9-]+ [0-9:]+\s+补抽：" +
                         re.escape(came), text), (gone, came, text)
    s.key("Escape", window="获奖名单")
    assert s.running()


if __name__ == "__main__":
    a11y.main(test)
