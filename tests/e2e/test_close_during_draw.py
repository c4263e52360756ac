"""A close request from the window system (a window manager's close button,
Alt+F4) while the names roll: the draw is ended as the close command ends it,
its winners are fixed and recorded, and then the program ends by itself."""
import a11y

RULES = {
    "count": "select RecNo from AwardItem i where ExcNum <> "
             "(select count(*) from AwardList l where l.sTime = i.RecNo)",
    "twice": "select sNo from AwardList group by sNo, sCompcode having count(*) > 1",
    "finished": "select RecNo from AwardItem where (IsExec = 1) <> (ExcNum >= SumNumber)",
}


def test(s):
    s.sql("update AwardItem set iNumber = 2")  # a short fixing phase
    s.launch()
    rolling = s.find("label", a11y.re.compile("^本次中奖者是"))
    first = rolling.name
    s.key_until("Return", lambda: rolling.name != first, "the names to roll")

    s.close_window()
    rc = s.wait_exit(60)
    assert rc == 0, f"the program ended with {rc}"

    assert s.sql("select count(*) from AwardList") == [["2"]], s.sql("select * from AwardList")
    for rule, query in RULES.items():
        assert s.sql(query) == [], f"{rule}: {s.sql(query)}"


if __name__ == "__main__":
    a11y.main(test)
