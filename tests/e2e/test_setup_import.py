"""The system settings dialog of the real program through the accessibility
bus: F10, clearing the employee list, importing an .xlsx workbook and a GBK
.csv file chosen in the file dialog, OK; the database then holds exactly the
file's rows, Chinese intact. Then initialise behind the password empties the
winners list."""
import os
import re

import a11y

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "sheets")
OK = re.compile(r"^(确定|OK)")
SETUP = "系统设置"

# company, department, name, number: what each fixture's rows read as, up to
# the first row whose column A is empty.
XLSX_ROWS = [
    ["总厂", "研发部", "张三", "1001"],
    ["分厂", "财务部", "李四", "1002"],
    ["总厂", "", "王五", "12.5"],
    ["总厂", "人事部", "O'Brien", "042"],
    ["深圳工厂", "质检部", "赵六", "1005"],
]
CSV_ROWS = [
    ["总厂", "研发部", "张三", "1001"],
    ["分厂", "财务部, 二科", '李"四"', "1002"],
    ["总厂", "人事\n部", "王五", "042"],
]


def employees(s):
    # hex() keeps line breaks inside a value from splitting the shell's rows.
    rows = s.sql("select hex(CompCode), hex(DartNo), hex(EmpName), hex(EmpCode) "
                 "from EmpNo order by RecNo;")
    return [[bytes.fromhex(v).decode("utf-8").replace("\r\n", "\n") for v in row] for row in rows]


def open_setup(s):
    return s.key_until("F10", lambda: s.find("dialog", SETUP, timeout=0.5), "the settings dialog")


def clear_employees(s, dialog):
    s.click(s.find("push button", "清除员工列表", within=dialog))
    s.answer(s.alert("确定要清除所有员工资料吗?"), OK)
    s.answer(s.alert("清除员工资料成功！"), OK)


def import_file(s, dialog, path):
    s.click(s.find("push button", "导入员工列表", within=dialog))
    chooser = s.find("dialog", "导入员工列表")
    name = s.find("text", re.compile("文件名|File name"), within=chooser)
    s.type_into(name, path)
    s.key("Return", window="导入员工列表")
    s.answer(s.alert("导入员工资料完成!", timeout=60), OK)
    assert s.text(s.find("label", "导入员工资料完成", within=dialog)) == "导入员工资料完成"


def confirm(s, dialog):
    s.click(s.find("push button", "确认", within=dialog))
    s.wait_gone(dialog)


def test(s):
    with open(os.path.join(s.dir, "config.ini"), "wb") as f:
        f.write("[config]\r\nIsBlank=1\r\nPassWord=947\r\n".encode("gbk"))
    s.sql("insert into AwardList (sNo, sName, sTime, sCompcode) values ('1','x',1,'A');")
    # A winner the journal never saw: the start's check says so, and 是 goes on.
    s.launch(window=False)
    s.answer(s.alert("启动时核查了事件日志"), "是")
    s.find(None, a11y.MAIN_TITLE, timeout=60)

    for fixture, expected in (("libreoffice.xlsx", XLSX_ROWS), ("gbk-comma.csv", CSV_ROWS)):
        dialog = open_setup(s)
        clear_employees(s, dialog)
        import_file(s, dialog, os.path.join(FIXTURES, fixture))
        confirm(s, dialog)
        got = employees(s)
        assert got == expected, f"{fixture}: {got}"

    dialog = open_setup(s)
    s.click(s.find("push button", "初始化", within=dialog))
    box = s.find("panel", "请输入密码：", within=dialog)
    # A password box shows stars, so what was typed cannot be read back.
    field = s.find("password text", "密码：", within=box)
    s.focus_window(SETUP)
    field.queryComponent().grabFocus()
    s.wait_for(lambda: field.getState().contains(a11y.pyatspi.STATE_FOCUSED), "the password box's focus")
    s.key("9 4 7", window=SETUP)
    s.click(s.find("push button", "确定", within=box))
    s.answer(s.alert("初始化完成!"), OK)
    confirm(s, dialog)
    assert s.sql("select count(*) from AwardList;") == [["0"]]


if __name__ == "__main__":
    a11y.main(test)
