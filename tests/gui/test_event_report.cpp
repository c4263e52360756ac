// The printed report, read back by poppler's pdftotext: every winner with
// name and number, Chinese intact, and the journal's fingerprint on every
// page.
#include "GuiTest.h"

#include "admin/SystemSetup.h"
#include "engine/WinnerRemoval.h"
#include "report/EventReport.h"
#include "store/AwardRange.h"
#include "store/Journal.h"
#include "store/JournalCheck.h"
#include "store/Settings.h"
#include "support/DrawRig.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

QStringList pdfPages(const QString& path) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
    EXPECT_TRUE(reader.waitForFinished(60000)) << "pdftotext (poppler-utils) is needed";
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

TEST(EventReport, ReadBackHoldsEveryWinnerAndTheFingerprintOnEveryPage) {
    DrawRig r;
    r.settings.ATltle = QStringLiteral("二〇二六年新春年会");
    WriteSettings(r.settings);
    const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨",
                                  "赵", "黄", "周", "吴", "徐", "孙"};
    const QStringList given = {"芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋"};
    QStringList numbers, names;
    for (const QString& s : surnames)
        for (const QString& g : given) {
            numbers << QString::number(100001 + names.size());
            names << s + g;
            r.db.addEmployee(numbers.last(), names.last(), "华东工厂", "生产部");
        }
    const int first = r.db.addItem("一等奖", 20, 5, 1);
    const int second = r.db.addItem("幸运奖", 200, 10, 2);
    awardrange::write(r.db.connection(), first, AwardRange{{{"华东工厂", ""}, {"", "生产部"}}});
    r.refresh();
    for (int i = 0; i < names.size(); ++i) {
        r.engine.winnerOrigin = {"生产部", false, int(names.size()) - i};
        r.engine.RecordWinner(numbers[i], names[i], QString::number(i < 20 ? first : second),
                              "华东工厂");
    }
    DeleteWinner(r.db.connection(), numbers[3], "华东工厂", QString::number(first));

    const QString pdf = r.db.dir() + "report.pdf";
    const journal::Verdict verdict = printEventReport(r.db.connection(), pdf);
    ASSERT_TRUE(verdict.ok) << journal::verdictText(verdict).toStdString();
    EXPECT_EQ(verdict.fingerprint, journal::verify(r.db.connection()).fingerprint);

    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains("日志指纹 " + verdict.fingerprint)) << "page " << p + 1;
    const QString text = pages.join('\n');
    EXPECT_TRUE(text.contains("二〇二六年新春年会"));
    EXPECT_TRUE(text.contains("操作员签名") && text.contains("见证人签名"));
    EXPECT_LT(text.indexOf("一等奖"), text.indexOf("幸运奖"));
    // Each item's range as recorded; the open one says nothing.
    EXPECT_EQ(text.count("可抽范围："), 1);
    EXPECT_TRUE(text.contains("可抽范围：华东工厂、生产部（各工厂）"));
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // Each winner's row holds the number and the name; the removed one
        // stands among the removals.
        const QRegularExpression row(numbers[i] + "\\s+" + names[i] + "\\s");
        EXPECT_TRUE(text.contains(row));
    }
    const QRegularExpression removal(numbers[3] + "\\s+" + names[3] + "\\s+撤销于 \\d{4}-");
    EXPECT_TRUE(text.contains(removal));
}

QString pdfRawText(const QString& path) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, "-"});
    EXPECT_TRUE(reader.waitForFinished(60000)) << "pdftotext (poppler-utils) is needed";
    return QString::fromUtf8(reader.readAllStandardOutput());
}

QString withoutSpace(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Fields as long as their columns take, a prize and a title longer than a
// line, a name no installed font can draw: nothing is cut, every page says
// where it is, a table going on to the next page repeats its header.
TEST(EventReport, LongFieldsWrapWholeAndPagesCarryTheirHeadersAndCount) {
    DrawRig r;
    const QString title =
        QString("二〇二六年新春年会暨优秀员工表彰大会幸运抽奖活动").repeated(2).left(50);
    r.settings.ATltle = title;
    WriteSettings(r.settings);
    const QString prize =
        QString("华为平板电脑一台及配套键盘手写笔保护套和一年延保服务").repeated(2).left(41);
    const int item = r.db.addItem("幸运奖", 200, 10, 1);
    r.db.connection().execute("update AwardItem set Awards = ? where RecNo = ?", {prize, item});
    QStringList numbers, names, companies;
    for (int i = 0; i < 120; ++i) {
        numbers << QString::number(i).rightJustified(3, '0') +
                       QString("0123456789").repeated(5).left(47);
        names << (i == 7
                      ? QStringLiteral("𠀋𠀌𠀍")
                      : QStringLiteral("欧阳%1").arg(i) + QString("长名字").repeated(16).left(40));
        companies << QStringLiteral("华东第%1精密制造有限公司").arg(i) +
                         QString("分公司").repeated(30).left(80);
        r.db.addEmployee(numbers[i], names[i], companies[i], "生产部");
    }
    for (int i = 0; i < 120; i += 3)
        r.db.connection().execute("insert into Award (sNo, sName, sTime, Checked, sCompCode) "
                                  "values (?, ?, ?, 0, ?)",
                                  {numbers[i], names[i], item, companies[i]});
    // The lists and the item as set up, not as changed outside the program.
    journal::noteSetUp(r.db.connection());
    r.refresh();
    // Five winners drawn, then erased by the initialisation: listed under it.
    for (int i = 0; i < 5; ++i)
        r.engine.RecordWinner(numbers[i], names[i], QString::number(item), companies[i]);
    ResetDraw(r.db.connection());
    const QString department = QString("研发中心第三事业部软件平台组").repeated(4).left(50);
    for (int i = 0; i < 120; ++i) {
        r.engine.winnerOrigin = {department, i % 3 == 0, 120 - i};
        r.engine.RecordWinner(numbers[i], names[i], QString::number(item), companies[i]);
    }
    const QString pdf = r.db.dir() + "long.pdf";
    const journal::Verdict verdict = printEventReport(r.db.connection(), pdf);
    ASSERT_TRUE(verdict.ok) << journal::verdictText(verdict).toStdString();

    if (!qEnvironmentVariableIsEmpty("TOMBOLIX_KEEP_REPORT"))
        QFile::copy(pdf, qEnvironmentVariable("TOMBOLIX_KEEP_REPORT"));
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(withoutSpace(pages[p]).contains(
            QStringLiteral("第%1页，共%2页").arg(p + 1).arg(pages.size())));
        if (p > 0 && p + 1 < pages.size()) {
            EXPECT_TRUE(withoutSpace(pages[p]).contains("幸运奖") &&
                        withoutSpace(pages[p]).contains("名）（续）"));
            EXPECT_TRUE(withoutSpace(pages[p]).contains("序号工号姓名公司部门来源抽中时间"));
        }
    }
    const QString text = withoutSpace(pdfRawText(pdf));
    EXPECT_TRUE(text.contains(withoutSpace(title)));
    EXPECT_TRUE(text.contains(withoutSpace(prize))) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains("（共200名）"));
    EXPECT_TRUE(text.contains("白名单") && text.contains("抽取"));
    EXPECT_FALSE(text.contains("…"));
    EXPECT_TRUE(text.contains(withoutSpace(department)));
    for (int i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(text.contains(numbers[i]));
        EXPECT_TRUE(text.contains(withoutSpace(companies[i])));
        if (i != 7) {
            EXPECT_TRUE(text.contains(names[i]));
        }
    }
    EXPECT_TRUE(text.contains("〔U+2000B〕〔U+2000C〕〔U+2000D〕"));
    EXPECT_TRUE(text.contains("本机字体中没有以下字符的字形") &&
                text.contains("U+2000B、U+2000C、U+2000D"));
    EXPECT_TRUE(text.contains(QStringLiteral("清除的中奖者：5名")));
    EXPECT_TRUE(text.contains("本报告依据的日志指纹：" + verdict.fingerprint));
}

// The pictures the PDF draws, as `pdfimages -list` lists them: how many on
// each page, counted from 1.
QMap<int, int> picturesPerPage(const QString& path) {
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_TRUE(images.waitForFinished(60000)) << "pdfimages (poppler-utils) is needed";
    QMap<int, int> perPage;
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Below a header of two lines, one picture a line, its page first.
    for (const QString& line : lines.mid(2))
        ++perPage[line.simplified().section(' ', 0, 0).toInt()];
    return perPage;
}

// A photo folder with photos missing, one broken, some winners whose cells
// wrap over more lines than the photo is high, on pages enough for the table
// to go on: each photo stands on the page of its own row, the prize picture
// once beside its item, and every row and header whole.
TEST(EventReport, WithAPhotoFolderEachWinnerAndItemHasTheirPicture) {
    DrawRig r;
    QDir(r.db.dir()).mkpath("photos");
    QDir(r.db.dir()).mkpath("prizes");
    QImage face(600, 800, QImage::Format_RGB32);
    face.fill(QColor(200, 120, 90));
    QImage prize(400, 300, QImage::Format_RGB32);
    prize.fill(Qt::darkGreen);
    ASSERT_TRUE(prize.save(r.db.dir() + "prizes/一等奖.png"));
    const int item = r.db.addItem("一等奖", 50, 5, 1);
    QStringList numbers, companies;
    QSet<QString> withPhoto;
    for (int i = 0; i < 40; ++i) {
        numbers << QString::number(200001 + i);
        companies << (i % 5 == 2 ? QStringLiteral("华东第%1精密制造有限公司").arg(i) +
                                       QString("分公司").repeated(20)
                                 : QStringLiteral("A"));
        r.db.addEmployee(numbers[i], "员工" + numbers[i], companies[i], "dept");
        // One in four has no photo; one has a file that is not a picture.
        if (i % 4 != 0) {
            ASSERT_TRUE(face.save(r.db.dir() + "photos/" + numbers[i] + ".jpg", "JPEG", 90));
            if (i != 1)
                withPhoto << numbers[i];
        }
    }
    QFile broken(r.db.dir() + "photos/" + numbers[1] + ".jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a photo");
    broken.close();
    r.refresh();
    for (int i = 0; i < 40; ++i)
        r.engine.RecordWinner(numbers[i], "员工" + numbers[i], QString::number(item), companies[i]);

    const QString pdf = r.db.dir() + "report.pdf";
    ASSERT_TRUE(printEventReport(r.db.connection(), pdf).ok);
    if (!qEnvironmentVariableIsEmpty("TOMBOLIX_KEEP_REPORT"))
        QFile::copy(pdf, qEnvironmentVariable("TOMBOLIX_KEEP_REPORT"));
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 2);
    const QMap<int, int> pictures = picturesPerPage(pdf);
    int shown = 0;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString page = withoutSpace(pages[p]);
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页，共%2页").arg(p + 1).arg(pages.size())));
        int expected = p == 0 ? 1 : 0; // the prize picture
        for (const QString& number : withPhoto)
            expected += page.contains(number + "员工" + number) ? 1 : 0;
        EXPECT_EQ(pictures.value(p + 1), expected) << pages[p].toStdString();
        if (expected > 0 && p > 0) {
            EXPECT_TRUE(page.contains("名）（续）"));
            EXPECT_TRUE(page.contains("序号照片工号姓名公司部门来源抽中时间"));
        }
        shown += pictures.value(p + 1);
    }
    EXPECT_EQ(shown, 29 + 1);
    const QString text = withoutSpace(pdfRawText(pdf));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(text.contains(numbers[i] + "员工" + numbers[i]));
        EXPECT_TRUE(text.contains(withoutSpace(companies[i])));
    }
}

TEST(EventReport, JournalThatDoesNotVerifySaysSoOnEveryPage) {
    DrawRig r;
    r.db.addEmployee("1001", "王芳", "A", "dept");
    const int item = r.db.addItem("一等奖", 5, 1, 1);
    r.refresh();
    r.engine.RecordWinner("1001", "王芳", QString::number(item), "A");
    r.db.connection().execute("update AwardList set sName = '李娜'");

    const QString pdf = r.db.dir() + "report.pdf";
    EXPECT_FALSE(printEventReport(r.db.connection(), pdf).ok);
    const QStringList pages = pdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty());
    for (const QString& page : pages)
        EXPECT_TRUE(page.contains("日志校验未通过，本报告不能作为凭证"));
    EXPECT_FALSE(pages.join('\n').contains("日志指纹"));
}

// A photo folder that holds no winner's photo (only a stranger's): the rows
// keep the height of their text, as without a folder, and no photo column.
TEST(EventReport, APhotoFolderWithoutWinnersPhotosReservesNoPhotoRoom) {
    DrawRig r;
    const int item = r.db.addItem("幸运奖", 60, 10, 1);
    for (int i = 0; i < 60; ++i)
        r.db.addEmployee(QString::number(300001 + i), QStringLiteral("员工%1").arg(i), "A", "d");
    r.refresh();
    for (int i = 0; i < 60; ++i)
        r.engine.RecordWinner(QString::number(300001 + i), QStringLiteral("员工%1").arg(i),
                              QString::number(item), "A");
    const QString pdf = r.db.dir() + "report.pdf";
    ASSERT_TRUE(printEventReport(r.db.connection(), pdf).ok);
    const QStringList without = pdfPages(pdf);

    QDir(r.db.dir()).mkpath("photos");
    QImage face(60, 80, QImage::Format_RGB32);
    face.fill(Qt::gray);
    ASSERT_TRUE(face.save(r.db.dir() + "photos/999999.jpg"));
    ASSERT_TRUE(printEventReport(r.db.connection(), pdf).ok);
    const QStringList with = pdfPages(pdf);
    EXPECT_EQ(with.size(), without.size());
    EXPECT_FALSE(with.join('\n').contains("照片"));
    EXPECT_TRUE(withoutSpace(with.join('\n')).contains("300060员工59"));
}

} // namespace
