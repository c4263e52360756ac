// The photo cases HR folders hold, made by tests/fixtures/photos/make_photos.py,
// read as the draw screen reads them.
#include "photos/PhotoCensus.h"
#include "photos/PictureLibrary.h"
#include "platform/Error.h"
#include "platform/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/TestDatabase.h"

using namespace tombolix::photos;

namespace {

// One line of the maker's table, name and expected result separated by a tab; a name with no dot
// stands for a number that has no file.
struct Case {
    QString file; // as in the folder; empty for a number without a file
    QString number;
    QString company;
    QString expected; // photo, photo-portrait, none
};

class Photos : public ::testing::Test {
protected:
    // The maker runs once for the whole suite. A failed ASSERT here returns from setup and leaves
    // cases_ empty, which the ASSERT_GE in the first test then reports.
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        QProcess maker;
        maker.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(TOMBOLIX_PHOTO_MAKER), folder_->path()});
        ASSERT_TRUE(maker.waitForFinished(60000));
        ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
        QProcess table;
        table.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(TOMBOLIX_PHOTO_MAKER), QStringLiteral("--table")});
        ASSERT_TRUE(table.waitForFinished(60000));
        for (const QString& line : QString::fromUtf8(table.readAllStandardOutput()).split('\n')) {
            const QStringList parts = line.split('\t');
            if (parts.size() != 2)
                continue;
            Case c;
            // For a line such as "12_A厂.png", the base is "12_A厂", the number "12" and the company
            // "A厂"; for "12" alone the file and company are empty.
            const QString base = parts[0].section('.', 0, 0);
            c.file = parts[0].contains('.') ? parts[0] : QString();
            c.number = base.section('_', 0, 0);
            // Everything after the first underscore, so a company name may itself hold
            // underscores.
            c.company = base.section('_', 1);
            c.expected = parts[1];
            cases_.append(c);
        }
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir removes the folder and the photos the maker wrote.
        delete folder_;
        folder_ = nullptr;
    }

    static QTemporaryDir* folder_;
    static QList<Case> cases_;
};

QTemporaryDir* Photos::folder_ = nullptr;
QList<Case> Photos::cases_;

TEST_F(Photos, EachCaseShowsWhatItShould) {
    // At least ten cases, so an empty or cut-short table cannot pass.
    ASSERT_GE(cases_.size(), 10);
    PictureFolder folder(folder_->path());
    const QSize box(120, 160);
    for (const Case& c : cases_) {
        SCOPED_TRACE(c.file.isEmpty() ? c.number.toStdString() : c.file.toStdString());
        const QString path = folder.findPhoto(c.number, c.company);
        if (c.file.isEmpty()) {
            EXPECT_TRUE(path.isEmpty());
            continue;
        }
        ASSERT_EQ(QFileInfo(path).fileName(), c.file);
        const Picture picture = readPicture(path, box);
        if (c.expected == QLatin1String("none")) {
            EXPECT_TRUE(picture.image.isNull());
            EXPECT_FALSE(picture.problem.isEmpty());
            // The bomb is refused by its header, before a pixel is decoded.
            if (c.number == QLatin1String("100531")) {
                EXPECT_TRUE(picture.problem.contains(QStringLiteral("太大")))
                    << picture.problem.toStdString();
            }
            continue;
        }
        ASSERT_FALSE(picture.image.isNull()) << picture.problem.toStdString();
        EXPECT_TRUE(picture.problem.isEmpty());
        // Read at the size that covers the box, not at the file's own.
        EXPECT_TRUE(picture.image.width() >= box.width() || picture.image.height() >= box.height());
        EXPECT_LE(picture.image.width() * picture.image.height(), 2 * box.width() * box.height());
        if (c.expected == QLatin1String("photo-portrait")) {
            // Stored on its side with red on the left; shown upright, red on top.
            EXPECT_GT(picture.image.height(), picture.image.width());
            // Samples the middle column five pixels from the top and from the bottom, clear of any
            // edge.
            const QColor top = picture.image.pixelColor(picture.image.width() / 2, 5);
            const QColor bottom =
                picture.image.pixelColor(picture.image.width() / 2, picture.image.height() - 5);
            EXPECT_GT(top.red(), 200);
            EXPECT_GT(bottom.blue(), 200);
        }
    }
}

TEST_F(Photos, NamesFromTheDataStayInsideTheFolder) {
    PictureFolder folder(folder_->path());
    // Parent references, empty or blank numbers, path separators, a drive-style prefix and a
    // hidden name must all give no path.
    for (const char* number : {"../100517", "..", "", "  ", "a/b", "C:100517", ".hidden"})
        EXPECT_TRUE(folder.findPhoto(QString::fromUtf8(number), QString()).isEmpty()) << number;
    // The company's file is found by number and company; another company of
    // the same number has no file.
    EXPECT_FALSE(folder.findPhoto(QStringLiteral("100518"), QStringLiteral("华东工厂")).isEmpty());
    EXPECT_TRUE(folder.findPhoto(QStringLiteral("100518"), QStringLiteral("华南工厂")).isEmpty());
    // An empty folder path finds nothing, even for a number that has a file in the real folder.
    EXPECT_TRUE(PictureFolder(QString()).findPhoto(QStringLiteral("100517"), QString()).isEmpty());
}

TEST_F(Photos, TheCountTellsWhoHasAPhotoThatShows) {
    tombolix::test::TestDatabase db;
    // One employee per case, including the numbers that have no file.
    for (const Case& c : cases_)
        db.addEmployee(c.number, QStringLiteral("员工") + c.number, c.company);
    // Listed twice (two rows of one person) and counted once.
    db.addEmployee(QStringLiteral("100520"), QStringLiteral("员工100520"), QString());
    const PhotoCensus census = takePhotoCensus(db.connection(), folder_->path());
    EXPECT_EQ(census.employees, int(cases_.size()));
    QStringList without;
    for (const PhotoPerson& p : census.without)
        without << p.number +
                       (p.problem.isEmpty() ? QStringLiteral(":none") : QStringLiteral(":bad"));
    // The truncated PNG shows its fault only when decoded, at the draw.
    EXPECT_EQ(without, QStringList({"100530:bad", "100531:bad", "100532:bad", "100599:none"}));
    // Four people are without a photo, so withPhoto is the rest.
    EXPECT_EQ(census.withPhoto, census.employees - 4);
    EXPECT_TRUE(census.summary().contains(QStringLiteral("3 人的照片文件无法显示")))
        << census.summary().toStdString();
    const auto sheet = withoutPhotoSheet(census);
    ASSERT_EQ(sheet.rowCount, 4);
    // The fourth row's fifth cell tells that person has no photo file at all.
    EXPECT_EQ(sheet.text(3, 4), QStringLiteral("没有照片"));
}

TEST(PhotoSize, ABigPhotoIsReadAtTheShownSize) {
    QTemporaryDir dir;
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("7.jpg"));
    ASSERT_TRUE(big.save(path, "JPEG"));
    // The image is scaled to cover the box: 4000 × 3000 read for 200 × 200 gives a height of 200
    // and a width of 4000 × 200 / 3000 ≈ 267.
    const Picture picture = readPicture(path, QSize(200, 200));
    ASSERT_FALSE(picture.image.isNull());
    EXPECT_EQ(picture.image.height(), 200);
    EXPECT_NEAR(picture.image.width(), 267, 1);
    // Never scaled up.
    EXPECT_EQ(coveringSize(QSize(100, 50), QSize(400, 400)), QSize(100, 50));
}

TEST_F(Photos, TheLibraryReadsInTheBackgroundAndKeepsWhatItRead) {
    PictureLibrary library;
    library.setPhotoFolder(folder_->path());
    QSignalSpy told(&library, &PictureLibrary::pictureRead);
    const auto photo = PictureRequest::photo(QStringLiteral("100519"), QString(), {100, 100});
    const auto bomb = PictureRequest::photo(QStringLiteral("100531"), QString(), {100, 100});
    const auto missing = PictureRequest::photo(QStringLiteral("100599"), QString(), {100, 100});
    // take with no wait returns nothing for a request never made.
    EXPECT_FALSE(library.take(photo).has_value()); // never asked
    for (const auto& r : {photo, bomb, missing})
        library.request(r);
    // take with a timeout waits up to five seconds for the background read to finish.
    const auto read = library.take(photo, 5000);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->image.isNull());
    const auto refused = library.take(bomb, 5000);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->image.isNull());
    EXPECT_FALSE(refused->problem.isEmpty());
    const auto none = library.take(missing, 5000);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->image.isNull());
    EXPECT_TRUE(none->problem.isEmpty());
    // Each of the three reads emits pictureRead once; all three may already have been counted
    // before the wait starts.
    EXPECT_TRUE(told.wait(1000) || told.size() == 3);
    EXPECT_EQ(told.size(), 3);
    // Asked again: from the cache, without a read.
    library.request(photo);
    EXPECT_TRUE(library.take(photo).has_value());
    // Another folder: what was read there is forgotten.
    library.setPhotoFolder(QDir::tempPath() + QStringLiteral("/no-such-photo-folder"));
    EXPECT_FALSE(library.take(photo).has_value());
    library.request(photo);
    const auto elsewhere = library.take(photo, 5000);
    ASSERT_TRUE(elsewhere.has_value());
    EXPECT_TRUE(elsewhere->image.isNull());
}

TEST(BigPhotos, ASmallCopyIsKeptAndReadInTheirPlace) {
    QTemporaryDir folder;
    QTemporaryDir cache;
    // Noise, so the JPEG is over a megabyte.
    QImage noise(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, 0xFF000000u | quint32((x * 7919 + y * 104729) * 2654435761u >> 8));
    ASSERT_TRUE(noise.save(folder.filePath(QStringLiteral("42.jpg")), "JPEG", 95));
    ASSERT_GE(QFileInfo(folder.filePath(QStringLiteral("42.jpg"))).size(), kBigPictureBytes);
    const QString copy = cachedCopyPath(cache.path(), folder.filePath(QStringLiteral("42.jpg")));
    {
        PictureLibrary library;
        library.setCacheFolder(cache.path());
        library.setPhotoFolder(folder.path());
        library.prepareBigPhotos();
        QElapsedTimer waited;
        waited.start();
        // Polls every 10 ms for up to 20 seconds while the copies are made.
        while (library.preparing() && waited.elapsed() < 20000)
            QThread::msleep(10);
        ASSERT_FALSE(library.preparing());
    }
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_LT(QFileInfo(copy).size(), kBigPictureBytes);
    // The copy is read in the file's place: a copy made different shows.
    QImage marked(800, 600, QImage::Format_RGB32);
    marked.fill(Qt::magenta);
    // Overwriting the copy with magenta shows which file is read: high red and low green at (10,
    // 10) prove it was the copy.
    ASSERT_TRUE(marked.save(copy, "JPEG"));
    const Picture read =
        readThroughCache(cache.path(), folder.filePath(QStringLiteral("42.jpg")), {100, 100});
    ASSERT_FALSE(read.image.isNull());
    EXPECT_GT(read.image.pixelColor(10, 10).red(), 200);
    EXPECT_LT(read.image.pixelColor(10, 10).green(), 60);
    // Without a cache, the file itself.
    EXPECT_FALSE(readPicture(folder.filePath(QStringLiteral("42.jpg")), {100, 100}).image.isNull());
}

TEST(PrizePictures, AnItemsOwnFileComesBeforeItsName) {
    QTemporaryDir program;
    // ProgramDir points at the temporary folder until it is reset at the end of this test.
    tombolix::ProgramDir::setOverride(program.path());
    QDir(program.path()).mkdir(QStringLiteral("prizes"));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage green = red;
    green.fill(Qt::green);
    // The item's picture is found by the item's name in prizes, although the extension is in upper
    // case.
    ASSERT_TRUE(red.save(program.filePath(QStringLiteral("prizes/一等奖.PNG"))));
    ASSERT_TRUE(green.save(program.filePath(QStringLiteral("own.png"))));
    {
        PictureLibrary library;
        const auto byName = PictureRequest::prize(QStringLiteral("一等奖"), QString(), {40, 40});
        const auto own = PictureRequest::prize(
            QStringLiteral("一等奖"), program.filePath(QStringLiteral("own.png")), {40, 40});
        library.request(byName);
        library.request(own);
        EXPECT_EQ(library.take(byName, 5000)->image.pixelColor(5, 5), QColor(Qt::red));
        EXPECT_EQ(library.take(own, 5000)->image.pixelColor(5, 5), QColor(Qt::green));
    }
    // The new-item dialog's picture: copied in under the item's name, in
    // place of its picture of another kind; a bad name or file changes nothing.
    ASSERT_TRUE(green.save(program.filePath(QStringLiteral("chosen.JPG")), "JPEG"));
    // The item name is trimmed of its spaces; the test expects the kept file under that name with
    // a lower-case .jpg, and the earlier .PNG of the same name removed.
    const QString kept = keepPrizePicture(program.filePath(QStringLiteral("chosen.JPG")),
                                          QStringLiteral(" 一等奖 "));
    EXPECT_EQ(kept, program.filePath(QStringLiteral("prizes/一等奖.jpg")));
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("prizes/一等奖.PNG"))));
    QFile text(program.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A file named .png that is not a picture, and a name reaching outside prizes, each throw
    // FileError.
    EXPECT_THROW(keepPrizePicture(text.fileName(), QStringLiteral("二等奖")), tombolix::FileError);
    EXPECT_THROW(keepPrizePicture(kept, QStringLiteral("../奖")), tombolix::FileError);
    // After the two refusals, the prizes folder holds only the one kept picture.
    EXPECT_EQ(QDir(program.filePath(QStringLiteral("prizes"))).entryList(QDir::Files),
              QStringList{QStringLiteral("一等奖.jpg")});
    tombolix::ProgramDir::setOverride(QString());
}

} // namespace

int main(int argc, char** argv) {
    // QProcess, QSignalSpy and the background library run within this application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
