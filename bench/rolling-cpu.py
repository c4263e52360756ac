"""The CPU the real program takes while names roll on the demo event at
1920x1080: its own user and system time over 10 s, idle, rolling, and while a
winner of an item marked 压轴 is revealed (the reveal set to its longest, 15 s,
and measured from half a second after the stop), with the draw screen alone
and with the operator's console beside it on a laptop screen. Runs under Xvfb
through the end-to-end tests' session.

    /usr/bin/python3 bench/rolling-cpu.py build/bin [seconds]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import a11y  # noqa: E402

LAPTOP = (0, 0, 1280, 720)
PROJECTOR = (1280, 0, 1920, 1080)
TICKS = os.sysconf("SC_CLK_TCK")
REVEAL_SECONDS = 15


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def share(s, seconds):
    """The program's CPU time over `seconds`, as a share of one core."""
    before, wall = cpu_seconds(s.program.pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_seconds(s.program.pid) - before) / (time.monotonic() - wall)


def measure(bin_dir, seconds, console):
    width = 3200 if console else 1920
    with a11y.Session(bin_dir, width=width, height=1080) as s:
        with open(os.path.join(s.dir, "config.ini"), "ab") as f:
            f.write(f"\r\nRevealSeconds={REVEAL_SECONDS}\r\n".encode("gbk"))
        s.sql("update AwardItem set IsFinale = 1, iNumber = 1 where RecNo = "
              "(select RecNo from AwardItem order by iSeq, RecNo limit 1)")
        if console:
            s.monitors(("LAPTOP", LAPTOP), ("PROJECTOR", PROJECTOR))
        s.launch()
        if console:
            s.find(None, "抽奖控制台", timeout=60)
        time.sleep(3)  # the start's work done, the pictures read
        idle = share(s, seconds)
        s.key("Return")
        time.sleep(1)
        rolling = share(s, seconds)
        s.key("Return")
        time.sleep(0.5)  # the spins and the record
        revealing = share(s, min(seconds, REVEAL_SECONDS - 1.5))
        return idle, rolling, revealing


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    if len(sys.argv) > 3:
        # One session a process: the accessibility registry binds to the first bus.
        idle, rolling, revealing = measure(bin_dir, seconds, sys.argv[3] == "console")
        print(f"idle {idle:4.1f} % of a core, names rolling {rolling:4.1f} %, "
              f"a winner revealed {revealing:4.1f} % (CPU time over {seconds:.0f} s, 1920x1080)",
              flush=True)
        return
    for kind, what in (("alone", "the draw screen alone     "),
                       ("console", "with the console beside it")):
        one = subprocess.run([sys.executable, os.path.abspath(__file__), bin_dir, str(seconds), kind],
                             capture_output=True, text=True)
        line = one.stdout.strip().splitlines()[-1] if one.returncode == 0 else "failed\n" + one.stdout + one.stderr
        print(f"{what}: {line}", flush=True)


if __name__ == "__main__":
    main()
