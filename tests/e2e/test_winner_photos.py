"""Winners' photos on the real program: one employee per photo case of
tests/fixtures/photos/make_photos.py (EXIF-turned JPEG, PNG with alpha, WebP,
a Chinese company in the name, upper- and mixed-case extensions, BMP, a
truncated JPEG and PNG, a PNG bomb, a text file named .jpg, nobody's file).
Each draw fixes one winner; the photo element then says whose face it shows
(照片：name) and, on the screen, shows the photo or a card with the name's
initial, never an empty frame or a message box. The prize being drawn shows
its picture from prizes/. A kill while a big photo is read leaves the record
as the draws left it."""
import os
import signal
import subprocess
import sys
import time

import a11y

HERE = os.path.dirname(os.path.abspath(__file__))
MAKER = os.path.join(HERE, "..", "fixtures", "photos", "make_photos.py")
SURNAMES = "王李张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗"
SHOTS = os.environ.get("TOMBOLIX_PHOTO_SHOTS")  # a folder to keep the screenshots in


def cases():
    table = subprocess.run([sys.executable, MAKER, "--table"], check=True, capture_output=True,
                           text=True).stdout
    people = []
    for i, line in enumerate(table.splitlines()):
        name, expected = line.split("\t")
        base = name.split(".")[0]
        number, _, company = base.partition("_")
        people.append((number, company or "总部", SURNAMES[i % len(SURNAMES)] + "伟", expected))
    return people


def grab(s, acc):
    """The element's pixels as the screen shows them."""
    from PIL import ImageGrab
    x, y, w, h = s.extents(acc)
    shot = ImageGrab.grab(xdisplay=s.display)
    return shot.crop((x, y, x + w, y + h))


def colours(image):
    """The share of strongly red, blue, green and card-blue pixels."""
    pixels = list(image.convert("RGB").getdata())
    n = max(1, len(pixels))
    red = sum(1 for r, g, b in pixels if r > 180 and g < 90 and b < 90) / n
    blue = sum(1 for r, g, b in pixels if b > 180 and r < 90 and g < 90) / n
    green = sum(1 for r, g, b in pixels if g > 120 and r < 90 and b < 90) / n
    card = sum(1 for r, g, b in pixels if abs(r - 40) < 20 and abs(g - 70) < 20
               and abs(b - 140) < 20) / n
    return red, blue, green, card


def test(s):
    people = cases()
    photos = os.path.join(s.dir, "photos")
    subprocess.run([sys.executable, MAKER, photos], check=True)
    os.makedirs(os.path.join(s.dir, "prizes"))
    from PIL import Image
    Image.new("RGB", (300, 300), (0, 200, 0)).save(os.path.join(s.dir, "prizes", "特等奖.png"))
    with open(os.path.join(s.dir, "config.ini"), "wb") as f:
        f.write("[config]\r\nIsBlank=0\r\niTime=0\r\nLayoutWidth=1920\r\nLayoutHeight=1080\r\n"
                "PhotoX=1500\r\nPhotoY=120\r\nPhotoW=300\r\nPhotoH=380\r\nPhotoShape=0\r\n"
                "ShowPhotos=1\r\nShowX=700\r\nShowY=100\r\nShowW=400\r\nShowH=400\r\n"
                "PrizeX=60\r\nPrizeY=120\r\nPrizeW=300\r\nPrizeH=300\r\n".encode("gbk"))
    rows = ",".join(f"('{n}','{name}','{c}','部门')" for n, c, name, _ in people)
    s.sql("delete from EmpNo; delete from AwardItem;"
          f"insert into EmpNo (EmpCode, EmpName, CompCode, DartNo) values {rows};"
          "insert into AwardItem (iSeq, ItemName, Awards, SumNumber, iNumber, IsExec, ExcNum) "
          f"values (1, '特等奖', '笔记本电脑', {len(people)}, 1, 0, 0);")
    # The company's photo is named by number and company.
    company_case = next(p for p in people if p[0] == "100518")
    s.sql(f"update EmpNo set CompCode = '华东工厂' where EmpCode = '{company_case[0]}';")
    # An employee list the journal never saw: the start's check says so, and 是 goes on.
    s.launch(window=False)
    s.answer(s.alert("启动时核查了事件日志"), "是")
    s.find(None, a11y.MAIN_TITLE, timeout=60)

    prize = s.find(None, "奖品图片：特等奖")
    red, blue, green, card = colours(grab(s, prize))
    assert green > 0.5, ("prize picture", red, blue, green, card)
    if SHOTS:
        grab(s, prize).save(os.path.join(SHOTS, "prize.png"))

    by_number = {p[0]: p for p in people}
    for draw in range(1, len(people) + 1):
        s.key("Return")
        time.sleep(0.2)
        s.key("Return")
        s.wait_for(lambda: s.sql("select count(*) from AwardList;") == [[str(draw)]],
                   f"winner {draw}")
        number, name = s.sql("select sNo, sName from AwardList order by RecNo desc limit 1;")[0]
        expected = by_number[number][3]
        photo = s.find(None, "照片：" + name, timeout=30)
        time.sleep(0.3)
        # The winner panel's small card says whose photo it is too.
        assert len(s.find_all(None, "照片：" + name)) == 2, s.find_all(None, "照片：" + name)
        if SHOTS and draw == 1:
            from PIL import ImageGrab
            ImageGrab.grab(xdisplay=s.display).save(os.path.join(SHOTS, "screen.png"))
        s.no_alert(0.2)
        image = grab(s, photo)
        red, blue, green, card = colours(image)
        if SHOTS:
            image.save(os.path.join(SHOTS, f"{number}.png"))
        print(f"{number} {expected}: red {red:.2f} blue {blue:.2f} green {green:.2f} "
              f"card {card:.2f}", flush=True)
        if expected == "none":
            assert card > 0.5, (number, "a card with the initial", card)
        else:
            assert card < 0.05 and red + blue + green > 0.3, (number, "the photo", red, blue, green)
        if expected == "photo-portrait":
            top = image.crop((0, 0, image.width, image.height // 3))
            assert colours(top)[0] > 0.8, (number, "turned upright: red on top")
    assert s.running()

    # Killed while a photo is read: the one left in the pool has a 6,000 x
    # 4,500 photo, and the kill comes as soon as their win is in the file,
    # the moment their photo is asked for. The record keeps every winner and
    # its journal still checks.
    s.program.kill()
    s.program.wait()
    Image.new("RGB", (6000, 4500), (200, 30, 30)).save(os.path.join(photos, "100600.jpg"),
                                                       quality=95)
    s.sql("update AwardItem set SumNumber = SumNumber + 1, IsExec = 0;"
          "insert into EmpNo (EmpCode, EmpName, CompCode, DartNo) values "
          "('100600','员工末','总部','部门');")
    s.launch(window=False)
    s.answer(s.alert("启动时核查了事件日志"), "是")
    s.find(None, a11y.MAIN_TITLE, timeout=60)
    before = s.sql("select sNo, sName, sTime, sCompcode from AwardList order by RecNo;")
    s.key("Return")
    time.sleep(0.4)
    s.key("Return")
    s.wait_for(lambda: len(s.sql("select 1 from AwardList;")) == len(before) + 1,
               "the last winner recorded")
    s.program.send_signal(signal.SIGKILL)
    s.program.wait()
    after = s.sql("select sNo, sName, sTime, sCompcode from AwardList order by RecNo;")
    assert after[:-1] == before and after[-1][0] == "100600", after
    check = subprocess.run([os.path.join(s.dir, "tombolix-db"), "verify",
                            os.path.join(s.dir, "config.dll")], capture_output=True, text=True)
    assert check.returncode == 0, check.stdout + check.stderr


if __name__ == "__main__":
    a11y.main(test)
