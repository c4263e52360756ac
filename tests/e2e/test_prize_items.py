"""F8 and F9 on the real program, by keys, through the accessibility bus: a
new prize item with the defaults is stored after the question, and the second
item of the choice list becomes the current one."""
import a11y


def test(s):
    seq_before = int(s.sql("select max(iSeq) from AwardItem")[0][0])
    s.launch()

    dialog = s.key_until("F8", lambda: s.find("dialog", "设置新奖项", timeout=0.5),
                         "the new prize item dialog")
    s.key("Return", window="设置新奖项")
    s.answer(s.alert("你确定要增加新的奖项吗"), "是")
    s.wait_gone(dialog)
    newest = s.sql("select ItemName, Awards, SumNumber, iNumber, ExcNum, IsExec, iSeq "
                   "from AwardItem order by RecNo desc limit 1")
    assert newest == [["特别奖", "现金1000元", "1", "1", "0", "0", str(seq_before + 1)]], newest

    open_items = s.sql("select ItemName, Awards from AwardItem where ExcNum < SumNumber "
                       "order by iSeq")
    second, prize = open_items[1]
    dialog = s.key_until("F9", lambda: s.find("dialog", "选择奖项", timeout=0.5),
                         "the choice of the current item")
    s.key("Down Return", window="选择奖项")
    s.wait_gone(dialog)
    status = f"现在抽取:{second}, 奖品:{prize}, "
    s.wait_for(lambda: any(l.startswith(status) for l in s.labels()),
               f"the status line to begin {status!r}")
    assert s.running()


if __name__ == "__main__":
    a11y.main(test)
