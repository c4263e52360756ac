#include "report/EventReport.h"

#include "photos/PhotoFile.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "store/Settings.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

namespace tombolix {

namespace {

constexpr int kDpi = 300;
constexpr double kMarginMm = 15;

// Fonts that hold Chinese on the systems the program runs on; the writer
// embeds the glyphs used.
QFont cjkFont(double points, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString shownTime(const QString& at) {
    // The journal's ISO time to the second, in the event's own local time.
    return at.isEmpty() ? QStringLiteral("（记录开始前）")
                        : at.left(19).replace(QLatin1Char('T'), ' ');
}

// Draws line after line down the page, starting a page when one is full; the
// footer with the journal's fingerprint goes on every page.
class PageWriter {
public:
    PageWriter(QPdfWriter& writer, QPainter& painter, QString footer)
        : writer_(writer), painter_(painter), footer_(std::move(footer)) {
        const QRect page = painter_.viewport();
        width_ = page.width();
        footerTop_ = page.height() - lineHeight(cjkFont(9)) * 1.5;
        startPage();
    }

    double width() const { return width_; }

    // Room for `height` more on this page, or a new page.
    void need(double height) {
        if (y_ + height > footerTop_)
            newPage();
    }

    void line(const QString& text, const QFont& font, Qt::Alignment align = Qt::AlignLeft) {
        const double h = lineHeight(font);
        need(h);
        painter_.setFont(font);
        painter_.drawText(QRectF(0, y_, width_, h), int(align | Qt::AlignVCenter), text);
        y_ += h;
    }

    // Cells at the given left edges (fractions of the width), each cut to
    // its room.
    void row(const QStringList& cells, const std::vector<double>& lefts, const QFont& font) {
        const double h = lineHeight(font);
        need(h);
        painter_.setFont(font);
        const QFontMetricsF metrics(font, &writer_);
        for (int i = 0; i < cells.size(); ++i) {
            const double left = lefts[size_t(i)] * width_;
            const double right =
                (size_t(i) + 1 < lefts.size() ? lefts[size_t(i) + 1] : 1.0) * width_;
            const double room = right - left - h * 0.2;
            painter_.drawText(QRectF(left, y_, room, h), int(Qt::AlignLeft | Qt::AlignVCenter),
                              metrics.elidedText(cells[i], Qt::ElideRight, room));
        }
        y_ += h;
    }

    // A row of cells beside a picture at `left` (a fraction of the width),
    // the row as tall as the picture.
    void pictureRow(const QImage& picture, double left, double side, const QStringList& cells,
                    const std::vector<double>& lefts, const QFont& font) {
        need(side);
        if (!picture.isNull()) {
            const QSizeF shown = QSizeF(picture.size()).scaled(side, side, Qt::KeepAspectRatio);
            painter_.drawImage(QRectF(left * width_, y_ + (side - shown.height()) / 2,
                                      shown.width(), shown.height()),
                               picture);
        }
        const double h = lineHeight(font);
        y_ += (side - h) / 2;
        row(cells, lefts, font);
        y_ += side - h - (side - h) / 2;
    }

    // A picture at the left, `side` high, then on below it.
    void picture(const QImage& picture, double side) {
        need(side);
        const QSizeF shown = QSizeF(picture.size()).scaled(side * 2, side, Qt::KeepAspectRatio);
        painter_.drawImage(QRectF(0, y_, shown.width(), shown.height()), picture);
        y_ += side + lineHeight(cjkFont(6)) * 0.3;
    }

    void rule() {
        need(lineHeight(cjkFont(6)));
        painter_.drawLine(QPointF(0, y_), QPointF(width_, y_));
        y_ += lineHeight(cjkFont(6)) * 0.4;
    }

    void space(double lines) { y_ += lineHeight(cjkFont(10)) * lines; }

    double lineHeight(const QFont& font) const {
        return QFontMetricsF(font, &writer_).height() * 1.35;
    }

private:
    void startPage() {
        ++page_;
        y_ = 0;
        painter_.setFont(cjkFont(9));
        painter_.drawText(QRectF(0, footerTop_, width_, lineHeight(cjkFont(9))),
                          int(Qt::AlignLeft | Qt::AlignVCenter), footer_);
        painter_.drawText(QRectF(0, footerTop_, width_, lineHeight(cjkFont(9))),
                          int(Qt::AlignRight | Qt::AlignVCenter),
                          QStringLiteral("第 %1 页").arg(page_));
    }

    void newPage() {
        writer_.newPage();
        startPage();
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    QString footer_;
    double width_ = 0;
    double footerTop_ = 0;
    double y_ = 0;
    int page_ = 0;
};

// Photos are printed at this many pixels a side: sharp at their 12 mm.
constexpr int kPhotoPixels = 140;
constexpr int kPrizePixels = 300;

void drawItem(PageWriter& out, const journal::RecordedItem& item, const ReportPictures& pictures) {
    const QFont heading = cjkFont(13, true);
    const QFont text = cjkFont(10);
    const QFont small = cjkFont(9);
    out.need(out.lineHeight(heading) + 3 * out.lineHeight(text));
    out.space(0.6);
    out.line(QStringLiteral("%1　奖品：%2　中奖 %3 人（共 %4 名）")
                 .arg(item.name, item.prize)
                 .arg(item.winners.size())
                 .arg(item.total),
             heading);
    out.rule();
    if (pictures.prize) {
        const QImage prize = pictures.prize(item.name, QSize(kPrizePixels, kPrizePixels));
        if (!prize.isNull())
            out.picture(prize, out.lineHeight(text) * 4);
    }
    if (item.winners.empty()) {
        out.line(QStringLiteral("尚无中奖者"), text);
    } else {
        // With photos, the photo stands between the count and the number.
        const std::vector<double> lefts =
            pictures.photo ? std::vector<double>{0.0, 0.12, 0.24, 0.36, 0.56, 0.72, 0.78}
                           : std::vector<double>{0.0, 0.06, 0.2, 0.34, 0.55, 0.72, 0.78};
        out.row({QStringLiteral("序号"), QStringLiteral("工号"), QStringLiteral("姓名"),
                 QStringLiteral("公司"), QStringLiteral("部门"), QStringLiteral("来源"),
                 QStringLiteral("抽中时间")},
                lefts, cjkFont(10, true));
        int n = 0;
        for (const journal::RecordedWinner& w : item.winners) {
            const QStringList cells = {QString::number(++n),
                                       w.number,
                                       w.name,
                                       w.company,
                                       w.department,
                                       w.at.isEmpty()    ? QString()
                                       : w.fromWhiteList ? QStringLiteral("白名单")
                                                         : QStringLiteral("抽取"),
                                       shownTime(w.at)};
            if (!pictures.photo) {
                out.row(cells, lefts, text);
                continue;
            }
            out.pictureRow(pictures.photo(w, QSize(kPhotoPixels, kPhotoPixels)), 0.06,
                           out.lineHeight(text) * 1.6, cells, lefts, text);
        }
    }
    if (!item.removals.empty()) {
        out.space(0.3);
        out.line(QStringLiteral("撤销的中奖："), cjkFont(10, true));
        const std::vector<double> lefts = {0.06, 0.2, 0.34};
        for (const journal::RecordedRemoval& r : item.removals)
            out.row({r.number, r.name, QStringLiteral("撤销于 ") + shownTime(r.at)}, lefts, small);
    }
}

} // namespace

void writeEventReport(const QString& path, const QString& title, const journal::EventRecord& record,
                      const QDateTime& printedAt, const ReportPictures& pictures) {
    AtomicFile file(path);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));
        writer.setResolution(kDpi);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tombolix"));
        QPainter painter;
        if (!painter.begin(&writer))
            file.fail(QStringLiteral("无法生成 PDF"));
        const journal::Verdict& verdict = record.verdict;
        const QString footer = verdict.ok ? QStringLiteral("日志指纹 %1（共 %2 条记录，校验通过）")
                                                .arg(verdict.fingerprint)
                                                .arg(verdict.entries)
                                          : QStringLiteral("日志校验未通过，本报告不能作为凭证");
        PageWriter out(writer, painter, footer);

        out.line(title.isEmpty() ? QStringLiteral("抽奖结果") : title, cjkFont(20, true),
                 Qt::AlignHCenter);
        out.line(QStringLiteral("抽奖结果报告"), cjkFont(14), Qt::AlignHCenter);
        out.space(0.5);
        out.line(QStringLiteral("打印时间：") +
                     printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                 cjkFont(10));
        if (!record.lastReset.isEmpty())
            out.line(QStringLiteral("最近一次初始化：") + shownTime(record.lastReset), cjkFont(10));
        out.line(verdict.ok ? QStringLiteral("日志校验：通过，共 %1 条记录，指纹 %2")
                                  .arg(verdict.entries)
                                  .arg(verdict.fingerprint)
                            : journal::verdictText(verdict),
                 cjkFont(10, !verdict.ok));
        for (const journal::RecordedItem& item : record.items)
            drawItem(out, item, pictures);

        const QFont sign = cjkFont(12);
        out.need(out.lineHeight(sign) * 6);
        out.space(2);
        for (const QString& who :
             {QStringLiteral("操作员签名："), QStringLiteral("见证人签名：")}) {
            out.line(who + QStringLiteral("______________________　　日期：______________"), sign);
            out.space(1);
        }
        if (!painter.end())
            file.fail(QStringLiteral("无法生成 PDF"));
    }
    file.write(pdf.data());
    file.commit();
}

journal::Verdict printEventReport(Connection& connection, const QString& path) {
    const journal::EventRecord record = journal::eventRecord(connection);
    Settings settings = defaultSettings();
    ReadSettings(settings);
    ReportPictures pictures;
    const QString folder = photos::photoFolder(settings.PhotoFolder);
    if (QFileInfo(folder).isDir()) {
        auto found = std::make_shared<photos::PictureFolder>(folder);
        const QString cache = photos::pictureCacheFolder();
        pictures.photo = [found, cache](const journal::RecordedWinner& w, QSize size) {
            const QString file = found->findPhoto(w.number, w.company);
            return file.isEmpty() ? QImage() : photos::readThroughCache(cache, file, size).image;
        };
    }
    if (QFileInfo(photos::prizeFolder()).isDir()) {
        auto prizes = std::make_shared<photos::PictureFolder>(photos::prizeFolder());
        pictures.prize = [prizes](const QString& itemName, QSize size) {
            const QString file = prizes->find(itemName.trimmed());
            return file.isEmpty() ? QImage() : photos::readPicture(file, size).image;
        };
    }
    writeEventReport(path, settings.ATltle, record, QDateTime::currentDateTime(), pictures);
    return record.verdict;
}

} // namespace tombolix
