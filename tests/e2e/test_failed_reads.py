"""Reads of config.dll failing from a given moment under the real program (a
file layer loaded with LD_PRELOAD, as a stick pulled out or a bad sector), on
an event of 100,000 employees, so the file is far larger than what the engine
keeps of it: from the stop key on, and from the flush of the first winner's
record on. Whatever read fails, AwardList, the screen's labels and the box
agree on whether the winner was recorded."""
import os
import re
import time

import a11y

OK = re.compile(r"^(确定|OK)")
PREFIX = "本次中奖者是:"


def outcome(s, box_text):
    """Which of the three truthful outcomes the program ended in; fails when
    the file, the labels and the box disagree."""
    rows = s.sql("select sNo, sName from AwardList;")
    labels = s.labels()
    rolling = [l for l in labels if l.startswith(PREFIX)]
    print("AwardList:", rows, "| box:", box_text, "| labels:", labels, flush=True)
    if box_text and "无法确认" in box_text:
        assert not rolling, labels
        return "unknown"
    if rows:
        assert len(rows) == 1, rows
        name = rows[0][1].strip()
        assert rolling and rolling[0].endswith(name), labels
        assert any(name in l for l in labels if not l.startswith(PREFIX)), labels
        assert box_text is None or "已记入中奖名单" in box_text, box_text
        return "recorded"
    assert box_text and "没有记入中奖名单" in box_text, box_text
    assert "本次中奖结果未能记录" in labels, labels
    assert not rolling, labels
    assert any(l.endswith("未能记录,抽奖已停止.") for l in labels), labels
    return "not recorded"


def draw_with_failing_reads(s, mode):
    flag = os.path.join(s.dir, "fail-reads")
    if os.path.exists(flag):
        os.remove(flag)
    s.env["TOMBOLIX_FAIL_READS"] = flag
    s.env["LD_PRELOAD"] = os.environ["TOMBOLIX_FAULTY_READS"]
    s.launch()
    s.key("Return")
    time.sleep(1.0)
    with open(flag, "w") as f:
        f.write(mode)
    s.key("Return")
    box_text = None
    try:
        box = s.alert(timeout=10)
        box_text = s.alert_text(box)
    except a11y.Failure:
        pass  # no fault reached the program: it must have recorded and shown
    os.remove(flag)
    result = outcome(s, box_text)
    print(f"{mode}: {result}", flush=True)
    s.program.kill()
    s.program.wait()
    return result


def test(s):
    with open(os.path.join(s.dir, "config.ini"), "wb") as f:
        f.write("[config]\r\nIsBlank=0\r\n".encode("gbk"))
    s.sql("update AwardItem set iNumber = 1;")
    assert draw_with_failing_reads(s, "now") == "not recorded"
    s.sql("delete from AwardList; update AwardItem set ExcNum = 0, IsExec = 0;")
    draw_with_failing_reads(s, "after-flush")


if __name__ == "__main__":
    a11y.main(test, employees=100000)
