"""The reveal of an item marked 压轴 on the real program, 3 seconds long: the
winner is in AwardList while the reveal still runs and their label comes
only at its end; Enter during a reveal ends it at once; the program killed
during a reveal loses nothing, and tombolix-db verify accepts the file."""
import os
import re
import subprocess
import time

import a11y

REVEAL_SECONDS = 3


def recorded(s):
    return s.sql("select sNo, sName from AwardList order by RecNo")


def labelled(s, name):
    """The winner panel's label of the name (its first line)."""
    return any(l.split("\n")[0] == name for l in s.labels())


def stop_a_draw(s, rolling):
    """Starts a draw, lets the names roll and stops them; the time of the stop."""
    before = rolling.name
    s.key_until("Return", lambda: rolling.name != before, "the names to roll")
    time.sleep(1.0)
    s.key("Return")
    return time.monotonic()


def test(s):
    with open(os.path.join(s.dir, "config.ini"), "ab") as f:
        f.write(f"\r\nIsBlank=0\r\nRevealSeconds={REVEAL_SECONDS}\r\n".encode("gbk"))
    item = s.sql("select RecNo from AwardItem order by iSeq, RecNo limit 1")[0][0]
    s.sql(f"update AwardItem set IsFinale = 1, SumNumber = 3, iNumber = 1, ExcNum = 0, "
          f"IsExec = 0 where RecNo = {item}")
    s.launch()
    rolling = s.find("label", re.compile("^本次中奖者是"))

    # Recorded while the reveal runs; the label only once it has ended.
    stopped = stop_a_draw(s, rolling)
    rows = s.wait_for(lambda: recorded(s), "the first winner recorded")
    name = rows[0][1]
    assert not labelled(s, name), "the label came with the record, before the reveal"
    s.wait_for(lambda: labelled(s, name), "the first winner's label")
    took = time.monotonic() - stopped
    assert took >= REVEAL_SECONDS, f"the label came {took:.1f} s after the stop"
    assert rolling.name.endswith(name), rolling.name
    time.sleep(1.5)  # the winner's pause and the draw's end

    # Enter during the reveal ends it at once.
    stopped = stop_a_draw(s, rolling)
    rows = s.wait_for(lambda: len(recorded(s)) == 2 and recorded(s), "the second winner recorded")
    name = rows[1][1]
    s.key("Return")
    skipped = time.monotonic()
    s.wait_for(lambda: labelled(s, name), "the second winner's label", timeout=REVEAL_SECONDS)
    took = time.monotonic() - skipped
    assert took < 1.5, f"the label came {took:.1f} s after Enter"
    time.sleep(1.5)

    # Killed during the reveal: the winner stays recorded and the file verifies.
    stop_a_draw(s, rolling)
    s.wait_for(lambda: len(recorded(s)) == 3, "the third winner recorded")
    s.program.kill()
    s.program.wait()
    assert len(recorded(s)) == 3
    assert s.sql(f"select ExcNum, IsExec from AwardItem where RecNo = {item}") == [["3", "1"]]
    verdict = subprocess.run([os.path.join(s.dir, "tombolix-db"), "verify",
                              os.path.join(s.dir, "config.dll")], capture_output=True, text=True)
    assert verdict.returncode == 0, verdict.stdout + verdict.stderr
    assert verdict.stdout.startswith("OK"), verdict.stdout


if __name__ == "__main__":
    a11y.main(test)
