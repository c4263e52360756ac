"""An event of a million employees: the draw screen shows before its list is
read, and an Enter pressed at once, while the list is read and the pool
made, is not lost: the draw starts once the start is done, with everyone in
the pool, and its winner is recorded."""
import os
import re

import a11y

IDLE = "本次中奖者是:......"


def test(s):
    s.sql("update AwardItem set iNumber = 1")  # one winner a draw
    s.env["QT_LOGGING_RULES"] = "tombolix.start.debug=true"
    s.launch(settle=False)
    s.key("Return")
    with open(os.path.join(s.dir, "out.log")) as log:
        if not re.search(r"tombolix\.start: .* ready$", log.read(), re.M):
            print("Enter went in before the start was done")
    rolling = s.find("label", re.compile("^本次中奖者是"), timeout=60)
    s.wait_for(lambda: s.text(rolling) != IDLE, "the names rolling from the Enter held back",
               timeout=60)
    s.key("Return")
    s.wait_for(lambda: s.sql("select count(*) from AwardList") == [["1"]], "the winner recorded",
               timeout=60)
    number = s.sql("select sNo from AwardList")[0][0]
    assert s.sql(f"select count(*) from EmpNo where EmpCode = '{number}'") == [["1"]], number


if __name__ == "__main__":
    a11y.main(test, employees=1000000)
