// Figures for photos on the draw screen:
//  - the time from a winner fixed to their photo painted in its element, for
//    a 40 MB 12,000 x 9,000 JPEG and a 200 KB one, the file in the system's
//    cache (a photo folder read once before the event) and each read anew;
//  - the peak memory of 100 draws of 10 winners each, their photos asked in
//    a folder of 100,000 photos (hard links to one 200 KB file).
// The files are made once under $TMPDIR/tombolix-bench-photos.
//   bench_photos [--quick]      (--quick: 2,000 photos in the folder)
#include "BenchMemory.h"
#include "photos/PictureLibrary.h"
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "report/EventReport.h"
#include "store/DrawDatabase.h"
#include "store/Journal.h"
#include "store/Settings.h"
#include "widgets/PhotoFrame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

using namespace tombolix;
using namespace tombolix::photos;

namespace {

const QSize kShown(300, 380);

// Noise compresses badly, so a JPEG of noise reaches the size asked for.
void makeJpeg(const QString& path, QSize size, int quality) {
    if (QFileInfo::exists(path))
        return;
    QImage image(size, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xFF000000u | (random->generate() & 0x3F3F3F) | 0x804020;
    }
    image.save(path, "JPEG", quality);
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// A winner fixed: the library asked, the photo taken when read and painted.
double winnerToPhotoMs(const QString& folder, const QString& number, const QString& cache) {
    PictureLibrary library;
    library.setCacheFolder(cache);
    library.setPhotoFolder(folder);
    PhotoFrame frame;
    frame.resize(kShown);
    QImage canvas(kShown, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    const auto request = PictureRequest::photo(number, QString(), kShown);
    library.request(request);
    const auto read = library.take(request, 60000);
    frame.showPicture(read ? read->image : QImage(), QStringLiteral("照片：x"));
    frame.render(&canvas);
    return msSince(timer);
}

void timeToPhoto(const QString& folder, const QString& number, const char* what,
                 const QString& cache) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(winnerToPhotoMs(folder, number, cache));
    std::sort(times.begin(), times.end());
    const qint64 bytes = QFileInfo(QDir(folder).filePath(number + QStringLiteral(".jpg"))).size();
    std::printf("winner fixed to photo shown, %-28s (%6.1f MB): median %7.1f ms, best %7.1f ms, "
                "worst %7.1f ms\n",
                what, double(bytes) / 1e6, times[times.size() / 2], times.front(), times.back());
}

void bigFolder(const QString& root, const QString& photo, int count) {
    const QString folder = QDir(root).filePath(QStringLiteral("many-%1").arg(count));
    QDir().mkpath(folder);
    QElapsedTimer made;
    made.start();
    // A file takes so many hard links (65,000 on ext4): a fresh copy of the
    // photo is linked from then on.
    QString source = photo;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1.jpg").arg(200000 + i));
        if (QFileInfo::exists(path))
            continue;
        if (i % 50000 == 0) {
            source = QDir(root).filePath(QStringLiteral("source-%1.jpg").arg(i));
            QFile::copy(photo, source);
        }
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()) !=
            0) {
            std::printf("cannot link %s\n", qPrintable(path));
            return;
        }
    }
    std::printf("photo folder of %d files ready in %.1f s\n", count, msSince(made) / 1000);

    bench::resetPeakMemory();
    const double before = bench::memoryMb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    {
        PictureLibrary library;
        library.setCacheFolder(QString());
        library.setPhotoFolder(folder);
        PhotoFrame frame;
        frame.resize(kShown);
        QImage canvas(kShown, QImage::Format_ARGB32_Premultiplied);
        auto* random = QRandomGenerator::global();
        int shown = 0;
        for (int draw = 0; draw < 100; ++draw)
            for (int winner = 0; winner < 10; ++winner) {
                // One in ten has no photo: the folder's index is asked then.
                const int n = random->bounded(count + count / 10);
                const auto request =
                    PictureRequest::photo(QString::number(200000 + n), QString(), kShown);
                library.request(request);
                const auto read = library.take(request, 60000);
                if (read && !read->image.isNull())
                    ++shown;
                frame.showPicture(read ? read->image : QImage(), QStringLiteral("照片：x"));
                frame.render(&canvas);
            }
        std::printf("100 draws of 10 winners, %d photos shown, in %.1f s\n", shown,
                    msSince(timer) / 1000);
    }
    std::printf("peak memory during the draws: %.1f MB (resident before: %.1f MB)\n",
                bench::memoryMb("VmHWM"), before);
}

// The printed report of 1,000 winners, each with a photo in the folder.
void reportWithPhotos(const QString& root, const QString& photoFolder) {
    QTemporaryDir dir(QDir(root).filePath(QStringLiteral("report-XXXXXX")));
    ProgramDir::setOverride(dir.path() + QLatin1Char('/'));
    Settings settings = defaultSettings();
    settings.ATltle = QStringLiteral("年会抽奖");
    settings.PhotoFolder = photoFolder;
    WriteSettings(settings);
    Connection c;
    c.openFile(dir.filePath(drawdb::kFileName), drawdb::kPassword, true);
    drawdb::createSchema(c);
    constexpr int kWinners = 1000;
    {
        Transaction t(c);
        for (int item = 1; item <= 10; ++item)
            c.execute(
                QStringLiteral("insert into AwardItem (iSeq, ItemName, Awards, SumNumber, "
                               "iNumber, IsExec, ExcNum) values (?, ?, ?, 100, 10, 0, 0)"),
                {item, QStringLiteral("%1等奖").arg(item), QStringLiteral("奖品%1").arg(item)});
        for (int i = 0; i < kWinners; ++i) {
            const QString number = QString::number(200000 + i);
            const int item = 1 + i % 10;
            c.execute(QStringLiteral("insert into AwardList (sNo, sName, sTime, sCompcode) values "
                                     "(?, ?, ?, '华东工厂')"),
                      {number, QStringLiteral("员工%1").arg(i), item});
            journal::appendWinner(c, number, QStringLiteral("华东工厂"), item,
                                  {QStringLiteral("生产部"), false, kWinners - i}, QString());
        }
        t.commit();
    }
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QElapsedTimer timer;
    timer.start();
    printEventReport(c, pdf);
    std::printf("report of %d winners with their photos: %.1f MB, printed in %.1f s\n", kWinners,
                double(QFileInfo(pdf).size()) / 1e6, msSince(timer) / 1000);
    c.close();
    ProgramDir::setOverride(QString());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--quick";
    const QString root = QDir(QDir::tempPath()).filePath(QStringLiteral("tombolix-bench-photos"));
    const QString single = QDir(root).filePath(QStringLiteral("single"));
    QDir().mkpath(single);
    makeJpeg(QDir(single).filePath(QStringLiteral("1.jpg")), QSize(12000, 9000), 85);
    makeJpeg(QDir(single).filePath(QStringLiteral("2.jpg")), QSize(600, 800), 90);
    // Without the small copies: each read decodes the file itself.
    timeToPhoto(single, QStringLiteral("1"), "12,000 x 9,000 JPEG, no copy", QString());
    timeToPhoto(single, QStringLiteral("2"), "600 x 800 JPEG", QString());
    // With them, as the program has them once its reading thread has walked
    // the photo folder (before the first draw, or after a first read).
    const QString cache = QDir(root).filePath(QStringLiteral("cache"));
    QDir(cache).removeRecursively();
    {
        PictureLibrary library;
        library.setCacheFolder(cache);
        library.setPhotoFolder(single);
        QElapsedTimer made;
        made.start();
        library.prepareBigPhotos();
        while (library.preparing())
            QThread::msleep(10);
        std::printf("small copies of the big photos made in the background in %.0f ms\n",
                    msSince(made));
    }
    timeToPhoto(single, QStringLiteral("1"), "12,000 x 9,000 JPEG, its copy", cache);
    const int count = quick ? 2000 : 100000;
    bigFolder(root, QDir(single).filePath(QStringLiteral("2.jpg")), count);
    reportWithPhotos(root, QDir(root).filePath(QStringLiteral("many-%1").arg(count)));
    return 0;
}
