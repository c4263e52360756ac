"""Leaving the program through the accessibility bus: Esc and the exit
picture ask the exit question as an alert; No keeps the program, Yes ends it
cleanly."""
import time

import a11y


def test(s):
    s.launch()
    question = s.key_until("Escape", lambda: s.alert("真的要退出系统吗", timeout=0.5),
                           "exit question")
    s.answer(question, "否")
    time.sleep(0.5)
    assert s.running(), "No ended the program"

    s.click(s.find("image", "退出系统"))
    s.answer(s.alert("真的要退出系统吗"), "是")
    rc = s.wait_exit()
    assert rc == 0, f"the program ended with {rc}"


if __name__ == "__main__":
    a11y.main(test)
