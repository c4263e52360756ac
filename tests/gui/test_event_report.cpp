// The printed report, read back by poppler's pdftotext: every winner with
// name and number, Chinese intact, and the journal's fingerprint on every
// page.
#include "GuiTest.h"

#include "engine/WinnerRemoval.h"
#include "report/EventReport.h"
#include "store/JournalCheck.h"
#include "store/Settings.h"
#include "support/DrawRig.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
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
    for (int i = 0; i < 40; ++i) {
        const QString number = QString::number(200001 + i);
        r.db.addEmployee(number, "员工" + number, "A", "dept");
        // One in four has no photo; one has a file that is not a picture.
        if (i % 4 != 0) {
            ASSERT_TRUE(face.save(r.db.dir() + "photos/" + number + ".jpg", "JPEG", 90));
        }
    }
    QFile broken(r.db.dir() + "photos/200002.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a photo");
    broken.close();
    r.refresh();
    for (int i = 0; i < 40; ++i) {
        const QString number = QString::number(200001 + i);
        r.engine.RecordWinner(number, "员工" + number, QString::number(item), "A");
    }

    const QString pdf = r.db.dir() + "report.pdf";
    ASSERT_TRUE(printEventReport(r.db.connection(), pdf).ok);
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // 29 photos and the prize picture, below a header of two lines.
    EXPECT_EQ(lines.size() - 2, 29 + 1) << lines.join('\n').toStdString();
    const QString text = pdfPages(pdf).join('\n');
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(text.contains(QString::number(200001 + i) + "   ")) << "winner " << i << " in\n"
                                                                        << text.toStdString();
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

} // namespace
