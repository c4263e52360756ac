"""The record held at every start of the real program. A journal cut after
its fingerprint was noted: the start names the fingerprint the journal lost;
after 确定 the draw screen shows and notes the fingerprint of the cut
journal, and the next start says it again, the fingerprints file marking the
break. A winner renamed with the shell: the start's check of the journal says
so and asks; 是 goes on and the journal records it, 否 ends the program with
no winner drawn."""
import os
import re
import time

import a11y

OK = re.compile(r"^(确定|OK)")


def noted(s):
    with open(os.path.join(s.dir, "config.fingerprints.txt"), encoding="utf-8") as f:
        return f.read().splitlines()


def draw(s, winners):
    s.key("Return")
    time.sleep(1.0)
    s.key("Return")
    s.wait_for(lambda: s.sql("select count(*) from AwardList;") == [[str(winners)]],
               f"{winners} winners recorded")
    # The screen notes the journal's last entry once the draw has settled.
    last = s.sql("select RecNo, substr(Hash, 1, 16) from Journal order by RecNo desc limit 1;")[0]
    s.wait_for(lambda: f"第 {last[0]} 条　指纹 {last[1]}" in (noted(s) or [""])[-1],
               "the journal's last fingerprint noted")


def stop(s):
    s.program.kill()
    s.program.wait()


def test(s):
    s.sql("update AwardItem set iNumber = 1;")
    s.launch()
    draw(s, 1)
    first = re.search(r"指纹 ([0-9a-f]{16})$", noted(s)[-1]).group(1)
    stop(s)

    # The winner and its entry cut cleanly: the file alone cannot tell.
    s.sql("delete from AwardList; delete from Journal where RecNo = (select max(RecNo) from "
          "Journal); update sqlite_sequence set seq = seq - 1 where name = 'Journal';")
    for start in (1, 2):
        s.launch(window=False)
        box = s.alert("已经没有")
        said = s.alert_text(box)
        assert "指纹 " + first in said, said
        s.answer(box, OK)
        s.find(None, a11y.MAIN_TITLE, timeout=60)
        s.wait_for(lambda: not noted(s)[-1].endswith(first), "the cut journal's fingerprint")
        if start == 2:
            draw(s, 1)
        stop(s)
    # The break is marked once, right after the lost fingerprint.
    lines = noted(s)
    lost = max(i for i, line in enumerate(lines) if line.endswith(first))
    breaks = [line for line in lines if "日志在此中断" in line]
    assert breaks == [lines[lost + 1]] and first in breaks[0], lines

    s.sql("update AwardList set sName = '改过的名字';")
    for answer in ("是", "否"):
        s.launch(window=False)
        s.answer(s.alert("已经没有"), OK)
        box = s.alert("启动时核查了事件日志")
        said = s.alert_text(box)
        assert "与日志记下的不同：中奖者现在是" in said and "改过的名字" in said, said
        s.answer(box, answer)
        if answer == "是":
            s.find(None, a11y.MAIN_TITLE, timeout=60)
            went_on = s.sql("select Body from Journal where Kind = 'startCheck';")
            assert len(went_on) == 1 and "改过的名字" in went_on[0][0], went_on
            stop(s)
        else:
            assert s.wait_exit() == 0
            assert s.sql("select count(*) from AwardList;") == [["1"]]


if __name__ == "__main__":
    a11y.main(test)
