"""A new password on the real program: F10, 修改密码, the password typed with
real keys, Enter; the real modal "密码修改成功!" answered with Enter. From then
on the keys are the draw screen's again: letters typed go nowhere, Enter
starts a draw and fixes its winner, Esc asks to quit; the password stays the
one confirmed."""
import os

import a11y


def config_bytes(s):
    with open(os.path.join(s.dir, "config.ini"), "rb") as f:
        return f.read()


def test(s):
    s.sql("update AwardItem set iNumber = 1")  # one winner per draw
    s.launch()
    setup = s.key_until("F10", lambda: s.find("dialog", "系统设置", timeout=0.5),
                        "the settings dialog")
    s.click(s.find("push button", "修改密码", within=setup))
    s.wait_gone(setup)
    box = s.find("password text", "密码：")
    s.key("a b c")
    s.wait_for(lambda: box.queryText().characterCount == 3,
               "three characters in the password box")
    s.key("Return")
    done = s.alert("密码修改成功!")
    s.key("Return", window="系统提示")
    s.wait_gone(done)
    assert b"PassWord=abc\r\n" in config_bytes(s), "the new password is not in config.ini"

    rolling = s.find("label", a11y.re.compile("^本次中奖者是"))
    first = rolling.name
    s.key("x space")  # the letter goes nowhere, Space starts a draw
    s.wait_for(lambda: rolling.name != first, "the names to roll after Space")
    s.key("Return")
    s.wait_for(lambda: s.sql("select count(*) from AwardList") == [["1"]],
               "the draw's winner recorded", timeout=60)
    s.no_alert(0.5)
    assert b"PassWord=abc\r\n" in config_bytes(s), "keys typed on the screen changed the password"

    question = s.key_until("Escape", lambda: s.alert("真的要退出系统吗", timeout=0.5),
                           "the exit question")
    s.answer(question, "是")
    assert s.wait_exit() == 0


if __name__ == "__main__":
    a11y.main(test)
