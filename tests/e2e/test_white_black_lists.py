"""The white and black lists on the real program: Ctrl+X switches the white
list on, F2 asks the password, 947 opens the lists dialog; 增加 and the
employee picker put one person on each list, stored with their company and
department, the white-list entry for the first prize item in drawing order."""
import os

import a11y

WHITE, BLACK = "100007", "100123"


def employee(s, number):
    return s.sql("select EmpCode, EmpName, CompCode, DartNo from EmpNo "
                 f"where EmpCode = '{number}';")[0]


def add_through_picker(s, lists, which, number):
    # The white list's 增加 stands on the left half, the black list's on the right.
    buttons = sorted(s.find_all("push button", "增加", within=lists),
                     key=lambda b: s.extents(b)[0])
    assert len(buttons) == 2, "two 增加 buttons"
    s.click(buttons[which])
    picker = s.find("dialog", "选择员工")
    s.type_into(s.find("text", "员工编号", within=picker), number)
    s.key("Return", window="选择员工")
    s.wait_gone(picker)


def test(s):
    s.launch()
    s.key("ctrl+x")
    box = s.key_until("F2", lambda: s.find("password text", "密码：", timeout=0.5),
                      "the password box")
    # A password box tells the bus only how many characters it holds.
    s.key("9 4 7")
    s.wait_for(lambda: box.queryText().characterCount == 3,
               "three characters in the password box")
    s.key("Return")
    lists = s.find("dialog", "系统设置")

    add_through_picker(s, lists, 0, WHITE)
    add_through_picker(s, lists, 1, BLACK)
    s.click(s.find("push button", "确认", within=lists))
    s.wait_gone(lists)
    s.no_alert(0.5)

    first_item = s.sql("select RecNo from AwardItem order by iSeq, RecNo limit 1;")[0][0]
    white = s.sql("select sNo, sName, sCompCode, sDartNo, sTime, Checked from Award;")
    black = s.sql("select sNo, sName, sCompCode, sDartNo from AwardBlank;")
    assert white == [employee(s, WHITE) + [first_item, "0"]], f"white list: {white}"
    assert black == [employee(s, BLACK)], f"black list: {black}"
    with open(os.path.join(s.dir, "config.ini"), "rb") as f:
        assert b"IsBlank=1\r\n" in f.read(), "the switch is not kept in config.ini"


if __name__ == "__main__":
    a11y.main(test)
