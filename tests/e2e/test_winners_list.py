"""The winners list of the real program, through the accessibility bus: after
two draws F11 lists the winners by prize item; Del and Yes removes the focused
one and frees its place; F10 saves the list to a file that xlrd reads; F9
prints the report, which pdftotext reads with every winner and the journal's
fingerprint that tombolix-db verify prints."""
import os
import re
import subprocess
import time

import a11y

HEADER = ["部门名称", "中奖号码", "姓名", "奖项", "奖品"]
LISTED = ("select w.sCompCode, w.sNo, w.sName, i.ItemName, i.Awards from AwardList w "
          "join AwardItem i on w.sTime = i.RecNo order by w.sTime, w.RecNo;")


def draw(s, winners):
    s.key("Return")
    time.sleep(1.0)
    s.key("Return")
    s.wait_for(lambda: int(s.sql("select count(*) from AwardList;")[0][0]) == winners,
               f"{winners} winners recorded")
    # The last winner's pause and the end of the draw.
    time.sleep(2.0)


def test(s):
    # Two short draws: the one place of the first item, then two of the next.
    s.sql("update AwardItem set SumNumber = 1, iNumber = 1 where iSeq = 1;"
          "update AwardItem set iNumber = 2 where iSeq = 2;")
    s.launch()
    draw(s, 1)
    draw(s, 3)

    s.key("F11")
    grid = s.find("table", "获奖名单")
    headers, rows = s.table(grid)
    assert headers == HEADER, headers
    assert rows == s.sql(LISTED), (rows, s.sql(LISTED))
    first, second = (r[0] for r in s.sql("select ItemName from AwardItem order by iSeq limit 2;"))
    assert [r[3] for r in rows] == [first, second, second], rows

    # The first row is focused: the winner of the first item, drawn full.
    s.key("Delete", window="获奖名单")
    s.answer(s.alert("您确定要删除此获奖者吗"), "是")
    s.wait_for(lambda: int(s.sql("select count(*) from AwardList;")[0][0]) == 2, "the removal")
    assert s.sql("select ExcNum, IsExec from AwardItem where iSeq = 1;") == [["0", "1"]]
    s.wait_for(lambda: s.table(grid)[1] == s.sql(LISTED), "the list read anew")

    path = os.path.join(s.dir, "获奖名单.xls")
    s.key("F10", window="获奖名单")
    chooser = s.find("dialog", re.compile(r"^(?!获奖名单$)"))
    # Qt's own chooser in Chinese, proposing the list's name and the date.
    name_box = s.find("text", within=chooser)
    proposed = "获奖名单" + time.strftime("%Y-%m-%d") + ".xls"
    s.wait_for(lambda: s.text(name_box) == proposed, f"{proposed} proposed")
    s.find("push button", "保存", within=chooser)
    s.type_into(name_box, path)
    s.key("Return", window=chooser)
    s.wait_for(lambda: os.path.exists(path), "the saved file")
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    saved = [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    assert saved == [HEADER] + s.sql(LISTED), saved

    report = os.path.join(s.dir, "报告.pdf")
    s.key("F9", window="获奖名单")
    chooser = s.find("dialog", re.compile(r"^(?!获奖名单$)"))
    s.type_into(s.find("text", within=chooser), report)
    s.key("Return", window=chooser)
    s.answer(s.alert("报告已保存"), re.compile(r"^(确定|OK)"))
    # The report enters the title it prints into the journal, so the
    # fingerprint is read after it; the prize items this test changed with
    # the shell are told on lines of their own.
    verdict = subprocess.run([os.path.join(s.dir, "tombolix-db"), "verify",
                              os.path.join(s.dir, "config.dll")],
                             capture_output=True, text=True, check=True).stdout
    fingerprint = re.match(r"OK 日志共 \d+ 条，指纹 ([0-9a-f]{16})$",
                           verdict.splitlines()[0]).group(1)
    assert "外部修改" in verdict, verdict
    # F11 shows it, and the file beside the event notes it.
    s.find("label", re.compile("^日志指纹 " + fingerprint))
    with open(os.path.join(s.dir, "config.fingerprints.txt"), encoding="utf-8") as noted:
        assert noted.read().splitlines()[-1].endswith("指纹 " + fingerprint)
    text = subprocess.run(["pdftotext", "-layout", report, "-"], capture_output=True, text=True,
                          check=True).stdout
    assert "日志指纹 " + fingerprint in text, text
    for number, name in s.sql("select sNo, sName from AwardList;"):
        assert re.search(re.escape(number) + r"\s+" + re.escape(name), text), (number, name, text)

    s.key("Escape", window="获奖名单")
    s.wait_gone(grid)
    assert s.running(), "the program ended with the list"


if __name__ == "__main__":
    a11y.main(test)
