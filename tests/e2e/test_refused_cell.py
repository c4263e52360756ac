"""A refused 每次几个 in 系统设置's item grid, on the real program with its real
message boxes: 50 typed for an item of 20 winners, the cell left by Enter,
Tab, a click on another row, Esc or closing the dialog, the refusal answered
by Enter or by a click on 确定. Each time the program lives on, the value is
corrected to the item's total (Esc puts back the one before), and the edit
made in another row of the dialog is stored with it."""
import re

import a11y

OK = re.compile(r"^(确定|OK)")
SETUP = "系统设置"
REFUSAL = "每次抽奖人数不能大于500，也不能小于1，也不能大于此奖项的中奖总人数（20人）"
PER_DRAW, PRIZE = 4, 2  # columns of the item grid

# How the refused cell is left, how the refusal is answered, what is stored.
WAYS = [
    ("Enter", "Enter", "20"),
    ("Enter", "click", "20"),
    ("Tab", "Enter", "20"),
    ("click", "click", "20"),
    ("Esc", None, "1"),
    ("close", "Enter", "20"),
]


def cell(s, grid, row, column):
    return grid.queryTable().getAccessibleAt(row, column)


def type_in_cell(s, grid, row, column, text):
    """A click on the cell, F2 for its editor, and the text typed over what
    it held; the editor stays open."""
    s.click(cell(s, grid, row, column))
    s.key("F2 ctrl+a BackSpace", window=SETUP)
    s._xdotool("type", "--delay", "60", text)


def test(s):
    s.sql("update AwardItem set SumNumber = 20, iNumber = 1")
    first, second = [r[0] for r in s.sql("select RecNo from AwardItem order by iSeq limit 2")]
    s.launch()

    for n, (way, answer, stored) in enumerate(WAYS):
        a11y._log(f"-- left by {way}, answered by {answer}")
        s.sql(f"update AwardItem set iNumber = 1 where RecNo = {first}")
        dialog = s.key_until("F10", lambda: s.find("dialog", SETUP, timeout=0.5),
                             "the settings dialog")
        grid = s.find("table", "设置奖项:", within=dialog)

        # Another edit of the dialog: the second item's prize.
        prize = f"TV set {n}"  # keys of the keyboard map: none lost under load
        type_in_cell(s, grid, 1, PRIZE, prize)
        s.key("Return", window=SETUP)
        s.wait_for(lambda: s.text(cell(s, grid, 1, PRIZE)) == prize or None, f"{prize} typed")

        type_in_cell(s, grid, 0, PER_DRAW, "50")
        if way == "Enter":
            s.key("Return", window=SETUP)
        elif way == "Tab":
            s.key("Tab", window=SETUP)
        elif way == "click":
            s.click(cell(s, grid, 2, PRIZE))
        elif way == "Esc":
            s.key("Escape", window=SETUP)
        else:
            s.close_window(SETUP)

        if answer is None:
            s.no_alert(2.0)
        else:
            box = s.alert(REFUSAL)
            if answer == "Enter":
                s._xdotool("key", "Return")  # to the box, which has the keys
            else:
                s.click(s.find("push button", OK, within=box))
            s.wait_gone(box)
        assert s.running(), f"the program died leaving the cell by {way}"

        if way != "close":
            s.wait_for(lambda: s.text(cell(s, grid, 0, PER_DRAW)) == stored or None,
                       f"{stored} in the cell")
            s.click(s.find("push button", "确认", within=dialog))
        s.wait_gone(dialog)
        s.no_alert()
        rows = s.sql(f"select RecNo, Awards, iNumber from AwardItem "
                     f"where RecNo in ({first}, {second}) order by iSeq")
        assert rows[0][2] == stored, f"{way}: 每次几个 stored as {rows[0][2]}"
        assert rows[1][1] == prize, f"{way}: the other edit lost, {rows[1][1]!r} stored"
    assert s.running()


if __name__ == "__main__":
    a11y.main(test)
