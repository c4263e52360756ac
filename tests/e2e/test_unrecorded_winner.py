"""A winner who cannot be recorded, on the real program with its real message
box: while another program holds config.dll (an open exclusive transaction in
the sqlcipher shell), the record waits with the window answering and nobody
shown as the winner, then the draw shows nobody as the winner, says on the
screen that the result was not recorded, and its box names the person and the
cause in Chinese. Once the other program lets go, the next draw records."""
import os
import re
import subprocess
import time

import a11y

OK = re.compile(r"^(确定|OK)")


def test(s):
    with open(os.path.join(s.dir, "config.ini"), "wb") as f:
        f.write("[config]\r\nIsBlank=0\r\n".encode("gbk"))
    s.sql("update AwardItem set iNumber = 1;")
    s.launch()

    holder = subprocess.Popen(["sqlcipher", os.path.join(s.dir, "config.dll")],
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        holder.stdin.write(f"PRAGMA key = '{a11y.DB_KEY}';\nBEGIN EXCLUSIVE;\n")
        holder.stdin.flush()
        time.sleep(1.0)
        s.key("Return")
        time.sleep(1.0)
        s.key("Return")
        # The record waits for the lock: the bus still gets answers, and no
        # name stands as the winner meanwhile.
        def recording_told():
            labels = s.labels()
            return labels if "正在记录中奖结果，请稍候…" in labels else None
        waiting = s.wait_for(recording_told, "the screen to say the result is being recorded",
                             timeout=5)
        assert not any(l.startswith("本次中奖者是:") for l in waiting), waiting
        box = s.alert("没有记入中奖名单", timeout=60)
        text = s.alert_text(box)
        assert "数据库文件被其他程序占用" in text, text
        labels = s.labels()
        assert "本次中奖结果未能记录" in labels, labels
        assert any(l.endswith("未能记录,抽奖已停止.") for l in labels), labels
        assert not any(l.startswith("本次中奖者是:") for l in labels), labels
        s.answer(box, OK)
    finally:
        holder.stdin.write("COMMIT;\n.quit\n")
        holder.stdin.close()
        holder.wait(timeout=30)
    assert s.sql("select count(*) from AwardList;") == [["0"]]

    s.key("Return")
    time.sleep(1.0)
    s.key("Return")
    s.wait_for(lambda: s.sql("select count(*) from AwardList;") == [["1"]], "the winner recorded")
    time.sleep(2.0)
    s.no_alert()
    assert any(l.startswith("本次中奖者是:") for l in s.labels())
    assert s.running()


if __name__ == "__main__":
    a11y.main(test)
