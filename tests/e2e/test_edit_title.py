"""Editing the title on the real screen: a double-click on the title opens its
panel, the typed title (blanks and Chinese included) starts no draw, 保存
shows it at once and keeps it in config.ini in the Chinese code page; Enter in
the panel saves too."""
import os
import subprocess

import a11y

TITLE = "新春年会 幸运大抽奖"


def config_bytes(s):
    with open(os.path.join(s.dir, "config.ini"), "rb") as f:
        return f.read()


def edit_title(s, old, new, save):
    s.double_click(s.find("label", old))
    content = s.find("text", "内容")
    s.wait_for(lambda: s.text(content) == old, "the title in the content box")
    s.type_into(content, new)
    save()
    s.find("label", new)
    s.wait_for(lambda: not s.find_all("text", "内容"), "the panel to close")
    s.wait_for(lambda: ("ATltle=" + new + "\r\n").encode("gbk") in config_bytes(s),
               f"{new!r} in config.ini")


def test(s):
    # The demo's own layout, whatever the build directory holds now.
    os.remove(os.path.join(s.dir, "config.ini"))
    subprocess.run([os.path.join(s.dir, "tombolix-db"), "screen",
                    os.path.join(s.dir, "config.ini")], check=True)
    s.launch()
    status = s.find("label", a11y.re.compile("^现在抽取:")).name

    edit_title(s, TITLE, "2027 星光 年会", lambda: s.click(s.find("push button", "保存")))
    edit_title(s, "2027 星光 年会", "春季 抽奖", lambda: s.key("Return"))

    # The blanks and Enter went to the panel, not to the draw.
    s.no_alert(0.5)
    assert s.sql("select count(*) from AwardList;") == [["0"]], "a draw ran"
    assert s.find("label", a11y.re.compile("^现在抽取:")).name == status


if __name__ == "__main__":
    a11y.main(test)
