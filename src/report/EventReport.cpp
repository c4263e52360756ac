#include "report/EventReport.h"

#include "photos/PhotoFile.h"
#include "platform/AtomicFile.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/ProgramDir.h"
#include "store/Journal.h"
#include "store/Settings.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>

namespace tombolix {

namespace {

constexpr int kDpi = 300;
constexpr double kMarginMm = 15;

// Fonts that hold Chinese on the systems the program runs on; the writer
// embeds the glyphs used.
const QStringList& cjkFamilies();

QFont cjkFont(double points, bool bold = false) {
    QFont font;
    font.setFamilies(cjkFamilies());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString shownTime(const QString& at) {
    // The journal's ISO time to the second, in the event's own local time.
    return at.isEmpty() ? QStringLiteral("（记录开始前）")
                        : at.left(19).replace(QLatin1Char('T'), ' ');
}

const QStringList& cjkFamilies() {
    static const QStringList families = {QStringLiteral("WenQuanYi Micro Hei"),
                                         QStringLiteral("Noto Sans CJK SC"),
                                         QStringLiteral("Noto Serif CJK SC"),
                                         QStringLiteral("Microsoft YaHei"),
                                         QStringLiteral("SimSun-ExtB"),
                                         QStringLiteral("SimSun"),
                                         QStringLiteral("HanaMinB"),
                                         QStringLiteral("Noto Sans")};
    return families;
}

// Characters no font of the system can draw (a name in a rare character of
// the CJK extension blocks where no font holding them is installed) are
// printed as their code point, "〔U+2000B〕", and listed at the end, rather
// than as boxes nobody can read back.
class GlyphCheck {
public:
    QString shown(const QString& text) {
        QString out;
        for (const char32_t cp : text.toUcs4()) {
            if (cp < 0x2E80 || drawable(cp)) {
                out += QString::fromUcs4(&cp, 1);
                continue;
            }
            const QString code =
                QStringLiteral("U+%1").arg(uint(cp), 4, 16, QLatin1Char('0')).toUpper();
            if (!missing_.contains(code))
                missing_ << code;
            out += QStringLiteral("〔%1〕").arg(code);
        }
        return out;
    }
    const QStringList& missing() const { return missing_; }

private:
    bool drawable(char32_t cp) {
        const auto known = cache_.constFind(cp);
        if (known != cache_.constEnd())
            return *known;
        bool found = false;
        for (const QString& family : cjkFamilies()) {
            QFont font(family);
            if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0)
                continue; // not installed: Qt stands another font in
            if (QFontMetricsF(font).inFontUcs4(uint(cp))) {
                found = true;
                break;
            }
        }
        cache_.insert(cp, found);
        return found;
    }

    QHash<char32_t, bool> cache_;
    QStringList missing_;
};

// Draws line after line down the page, starting a page when one is full.
// Nothing is cut: long lines and cells wrap. The footer with the journal's
// fingerprint and "第 K 页，共 N 页" goes on every page; a table's caption
// and header are repeated at the top of each page it continues on.
class PageWriter {
public:
    PageWriter(QPdfWriter& writer, QPainter& painter, QString footer, int totalPages,
               GlyphCheck& glyphs)
        : writer_(writer), painter_(painter), footer_(std::move(footer)), total_(totalPages),
          glyphs_(glyphs) {
        const QRect page = painter_.viewport();
        width_ = page.width();
        footerTop_ = page.height() - lineHeight(cjkFont(9)) * 1.5;
        startPage();
    }

    double width() const { return width_; }
    int pages() const { return page_; }

    // Room for `height` more on this page, or a new page.
    void need(double height) {
        if (y_ + height > footerTop_ && y_ > top_)
            newPage();
    }

    // What a page this part continues on starts with; empty to end it.
    void setContinuation(std::function<void()> draw) { continuation_ = std::move(draw); }

    // A paragraph, broken into lines of the page's width; a long one goes
    // on over as many pages as it takes.
    void line(const QString& text, const QFont& font, Qt::Alignment align = Qt::AlignLeft) {
        const QString shown = glyphs_.shown(text);
        QTextLayout layout(shown, font, &writer_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width_);
            lines << shown.mid(l.textStart(), l.textLength());
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines << QString();
        const double h = lineHeight(font);
        for (const QString& part : lines) {
            need(h);
            painter_.setFont(font);
            painter_.drawText(QRectF(0, y_, width_, h), int(align | Qt::AlignVCenter), part);
            y_ += h;
        }
    }

    // Cells at the given left edges (fractions of the width), each wrapped
    // within its room; the row is as tall as its tallest cell.
    void row(const QStringList& cells, const std::vector<double>& lefts, const QFont& font) {
        const Cells laid = layOut(cells, lefts, font);
        need(laid.height);
        drawCells(laid, font);
        y_ += laid.height;
    }

    // A row whose cell `column` holds a picture `side` high instead of text:
    // as tall as the picture or its tallest cell, the picture centred in its
    // room. A null picture leaves the room empty.
    void pictureRow(const QImage& picture, int column, double side, const QStringList& cells,
                    const std::vector<double>& lefts, const QFont& font) {
        Cells laid = layOut(cells, lefts, font);
        laid.height = std::max(laid.height, side);
        need(laid.height);
        drawCells(laid, font);
        if (!picture.isNull()) {
            const QRectF& room = laid.rooms[size_t(column)];
            const QSizeF shown =
                QSizeF(picture.size()).scaled(QSizeF(room.width(), side), Qt::KeepAspectRatio);
            painter_.drawImage(QRectF(room.left(), y_ + (laid.height - shown.height()) / 2,
                                      shown.width(), shown.height()),
                               picture);
        }
        y_ += laid.height;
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
    static constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

    // A row's cells as drawn, each in its room, and the row's height.
    struct Cells {
        QStringList shown;
        std::vector<QRectF> rooms;
        double height = 0;
    };

    Cells layOut(const QStringList& cells, const std::vector<double>& lefts, const QFont& font) {
        const double line = lineHeight(font);
        Cells laid;
        laid.height = line;
        for (int i = 0; i < cells.size(); ++i) {
            const double left = lefts[size_t(i)] * width_;
            const double right =
                (size_t(i) + 1 < lefts.size() ? lefts[size_t(i) + 1] : 1.0) * width_;
            laid.rooms.emplace_back(left, 0, right - left - line * 0.2, 0);
            laid.shown << glyphs_.shown(cells[i]);
            laid.height = std::max(
                laid.height, wrappedHeight(laid.shown.last(), font, laid.rooms.back().width()));
        }
        return laid;
    }

    void drawCells(const Cells& laid, const QFont& font) {
        painter_.setFont(font);
        for (int i = 0; i < laid.shown.size(); ++i)
            painter_.drawText(QRectF(laid.rooms[size_t(i)].left(), y_,
                                     laid.rooms[size_t(i)].width(), laid.height),
                              int(Qt::AlignLeft | Qt::AlignVCenter) | kWrap, laid.shown[i]);
    }

    double wrappedHeight(const QString& text, const QFont& font, double width) const {
        const QRectF bounds = QFontMetricsF(font, &writer_)
                                  .boundingRect(QRectF(0, 0, width, 1e9),
                                                int(Qt::AlignLeft | Qt::AlignTop) | kWrap, text);
        return bounds.height() + QFontMetricsF(font, &writer_).height() * 0.35;
    }

    void startPage() {
        ++page_;
        y_ = 0;
        painter_.setFont(cjkFont(9));
        const QRectF footer(0, footerTop_, width_, lineHeight(cjkFont(9)));
        const QString number = total_ > 0
                                   ? QStringLiteral("第 %1 页，共 %2 页").arg(page_).arg(total_)
                                   : QStringLiteral("第 %1 页").arg(page_);
        const double numberWidth = QFontMetricsF(cjkFont(9), &writer_).horizontalAdvance(number);
        painter_.drawText(footer.adjusted(0, 0, -numberWidth * 1.2, 0),
                          int(Qt::AlignLeft | Qt::AlignVCenter) | kWrap, footer_);
        painter_.drawText(footer, int(Qt::AlignRight | Qt::AlignVCenter), number);
        if (continuation_) {
            // Drawn from the top of the fresh page, where there is room.
            const std::function<void()> draw = continuation_;
            draw();
        }
        top_ = y_;
    }

    void newPage() {
        writer_.newPage();
        startPage();
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    QString footer_;
    int total_;
    GlyphCheck& glyphs_;
    std::function<void()> continuation_;
    double width_ = 0;
    double footerTop_ = 0;
    double y_ = 0;
    double top_ = 0; // where the page's own content begins
    int page_ = 0;
};

// Photos are printed 12 mm high, read at this many pixels a side: sharp at
// that size on paper.
constexpr double kPhotoMm = 12;
constexpr int kPhotoPixels = 140;
constexpr int kPrizePixels = 300;

void drawItem(PageWriter& out, const journal::RecordedItem& item, const ReportPictures& pictures) {
    const QFont heading = cjkFont(13, true);
    const QFont text = cjkFont(10);
    const QFont small = cjkFont(9);
    const QString caption = QStringLiteral("%1　奖品：%2　中奖 %3 人（共 %4 名）")
                                .arg(item.name, item.prize)
                                .arg(item.winners.size())
                                .arg(item.total);
    const QImage prize =
        pictures.prize ? pictures.prize(item.name, QSize(kPrizePixels, kPrizePixels)) : QImage();
    const double prizeSide = out.lineHeight(text) * 4;
    const double photoSide = kPhotoMm / 25.4 * kDpi;
    // The caption stays with the start of what it heads.
    out.need(out.lineHeight(heading) + (prize.isNull() ? 0 : prizeSide) +
             (pictures.photo ? out.lineHeight(text) + photoSide : 3 * out.lineHeight(text)));
    out.space(0.6);
    out.line(caption, heading);
    out.rule();
    if (!prize.isNull())
        out.picture(prize, prizeSide);
    if (item.winners.empty()) {
        out.line(QStringLiteral("尚无中奖者"), text);
    } else {
        // With photos, the photo stands between the count and the number.
        constexpr int kPhotoColumn = 1;
        const std::vector<double> lefts =
            pictures.photo ? std::vector<double>{0.0, 0.06, 0.13, 0.26, 0.38, 0.57, 0.72, 0.8}
                           : std::vector<double>{0.0, 0.06, 0.2, 0.34, 0.55, 0.72, 0.8};
        QStringList headings = {QStringLiteral("序号"),    QStringLiteral("工号"),
                                QStringLiteral("姓名"),    QStringLiteral("公司"),
                                QStringLiteral("部门"),    QStringLiteral("来源"),
                                QStringLiteral("抽中时间")};
        if (pictures.photo)
            headings.insert(kPhotoColumn, QStringLiteral("照片"));
        const auto header = [&out, lefts, headings] {
            out.row(headings, lefts, cjkFont(10, true));
        };
        header();
        out.setContinuation([&out, caption, header] {
            out.line(caption + QStringLiteral("（续）"), cjkFont(11, true));
            header();
        });
        int n = 0;
        for (const journal::RecordedWinner& w : item.winners) {
            QStringList cells = {QString::number(++n),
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
            cells.insert(kPhotoColumn, QString());
            out.pictureRow(pictures.photo(w, QSize(kPhotoPixels, kPhotoPixels)), kPhotoColumn,
                           photoSide, cells, lefts, text);
        }
        out.setContinuation({});
    }
    if (!item.removals.empty()) {
        out.space(0.3);
        out.line(QStringLiteral("撤销的中奖："), cjkFont(10, true));
        const std::vector<double> lefts = {0.06, 0.2, 0.34};
        for (const journal::RecordedRemoval& r : item.removals)
            out.row({r.number, r.name, QStringLiteral("撤销于 ") + shownTime(r.at)}, lefts, small);
    }
}

// The winners an initialisation erased: they were drawn, and the record
// says so.
void drawReset(PageWriter& out, const journal::RecordedReset& reset) {
    const QFont heading = cjkFont(12, true);
    const QFont text = cjkFont(10);
    const QString caption = QStringLiteral("初始化（%1）清除的中奖者：%2 名")
                                .arg(shownTime(reset.at))
                                .arg(reset.erased.size());
    out.need(out.lineHeight(heading) + 2 * out.lineHeight(text));
    out.space(0.6);
    out.line(caption, heading);
    out.rule();
    const std::vector<double> lefts = {0.0, 0.22, 0.36, 0.5, 0.78};
    const auto header = [&out, lefts] {
        out.row({QStringLiteral("奖项"), QStringLiteral("工号"), QStringLiteral("姓名"),
                 QStringLiteral("公司"), QStringLiteral("抽中时间")},
                lefts, cjkFont(10, true));
    };
    header();
    out.setContinuation([&out, caption, header] {
        out.line(caption + QStringLiteral("（续）"), cjkFont(11, true));
        header();
    });
    for (const journal::RecordedReset::Erased& e : reset.erased)
        out.row(
            {e.itemName, e.winner.number, e.winner.name, e.winner.company, shownTime(e.winner.at)},
            lefts, text);
    out.setContinuation({});
}

// The whole report on `writer`; returns the number of pages.
int drawReport(QPdfWriter& writer, const QString& title, const journal::EventRecord& record,
               const QDateTime& printedAt, const ReportPictures& pictures, int totalPages,
               GlyphCheck& glyphs) {
    QPainter painter;
    if (!painter.begin(&writer))
        return -1;
    const journal::Verdict& verdict = record.verdict;
    const QString footer = verdict.ok ? QStringLiteral("日志指纹 %1（共 %2 条记录，校验通过）")
                                            .arg(verdict.fingerprint)
                                            .arg(verdict.entries)
                                      : QStringLiteral("日志校验未通过，本报告不能作为凭证");
    PageWriter out(writer, painter, footer, totalPages, glyphs);

    out.line(title.isEmpty() ? QStringLiteral("抽奖结果") : title, cjkFont(20, true),
             Qt::AlignHCenter);
    out.line(QStringLiteral("抽奖结果报告"), cjkFont(14), Qt::AlignHCenter);
    out.space(0.5);
    out.line(QStringLiteral("打印时间：") + printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
             cjkFont(10));
    if (!record.lastReset.isEmpty())
        out.line(QStringLiteral("最近一次初始化：") + shownTime(record.lastReset), cjkFont(10));
    out.line(verdict.ok ? QStringLiteral("日志校验：通过，共 %1 条记录，指纹 %2")
                              .arg(verdict.entries)
                              .arg(verdict.fingerprint)
                        : journal::verdictText(verdict),
             cjkFont(10, !verdict.ok));
    if (verdict.winnersAtStart > 0)
        out.line(journal::startedOverWinners(verdict), cjkFont(10, true));
    for (const QString& change : verdict.externalChanges)
        out.line(QStringLiteral("外部修改：") + change, cjkFont(10, true));
    for (const journal::RecordedItem& item : record.items)
        drawItem(out, item, pictures);
    for (const journal::RecordedReset& reset : record.resets)
        drawReset(out, reset);

    // The anchor, last, where a reader looks before signing: noted
    // elsewhere, it lets anyone check this file later with
    // "tombolix-db verify 文件 --expect 指纹".
    if (verdict.ok) {
        out.space(1);
        out.line(QStringLiteral("本报告依据的日志指纹：%1（共 %2 条记录）")
                     .arg(verdict.fingerprint)
                     .arg(verdict.entries),
                 cjkFont(12, true));
        out.line(QStringLiteral("请把这个指纹抄在签名旁边；日后可用它核对数据库文件中的记录是否"
                                "被截短或重写。"),
                 cjkFont(9));
    }
    if (!glyphs.missing().isEmpty())
        out.line(QStringLiteral("本机字体中没有以下字符的字形，报告中以代码表示：%1")
                     .arg(glyphs.missing().join(QStringLiteral("、"))),
                 cjkFont(9));

    const QFont sign = cjkFont(12);
    out.need(out.lineHeight(sign) * 6);
    out.space(2);
    for (const QString& who : {QStringLiteral("操作员签名："), QStringLiteral("见证人签名：")}) {
        out.line(who + QStringLiteral("______________________　　日期：______________"), sign);
        out.space(1);
    }
    const int pages = out.pages();
    return painter.end() ? pages : -1;
}

void setUp(QPdfWriter& writer, const QString& title) {
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setResolution(kDpi);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tombolix"));
}

} // namespace

void writeEventReport(const QString& path, const QString& title, const journal::EventRecord& record,
                      const QDateTime& printedAt, const ReportPictures& pictures) {
    AtomicFile file(path);
    GlyphCheck glyphs;
    // A prize picture decides whether its item has room for it: each is read
    // once and the same in both passes. A photo's row is as tall without it,
    // so the pass that counts pages reads none.
    ReportPictures drawn = pictures;
    ReportPictures counting;
    if (pictures.prize) {
        auto read = std::make_shared<QHash<QString, QImage>>();
        drawn.prize = [read, prize = pictures.prize](const QString& itemName, QSize size) {
            auto known = read->constFind(itemName);
            if (known == read->constEnd())
                known = read->insert(itemName, prize(itemName, size));
            return *known;
        };
        counting.prize = drawn.prize;
    }
    if (pictures.photo)
        counting.photo = [](const journal::RecordedWinner&, QSize) { return QImage(); };
    // Laid out once to count the pages, then drawn with the count; the note
    // of undrawable characters is known from the first pass on.
    int pages = 0;
    {
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        QPdfWriter writer(&scratch);
        setUp(writer, title);
        pages = drawReport(writer, title, record, printedAt, counting, 0, glyphs);
    }
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        setUp(writer, title);
        if (pages < 0 || drawReport(writer, title, record, printedAt, drawn, pages, glyphs) < 0)
            file.fail(QStringLiteral("无法生成 PDF"));
    }
    file.write(pdf.data());
    file.commit();
}

journal::Verdict printEventReport(Connection& connection, const QString& path) {
    Settings settings = defaultSettings();
    ReadSettings(settings);
    // The title enters the record the report is printed from; a copy that
    // is only read is held against the title it records.
    if (!connection.isReadOnly())
        journal::noteTitle(connection, settings.ATltle);
    journal::EventRecord record = journal::eventRecord(connection);
    // A copy taken without its settings file has no title to hold.
    const QString difference = QFileInfo::exists(ProgramDir::file(QStringLiteral("config.ini")))
                                   ? journal::titleDifference(connection, settings.ATltle)
                                   : QString();
    if (record.verdict.ok && !difference.isEmpty()) {
        record.verdict.ok = false;
        record.verdict.reason = difference;
    }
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
    writeEventReport(path, record.title.isNull() ? settings.ATltle : record.title, record,
                     QDateTime::currentDateTime(), pictures);
    return record.verdict;
}

} // namespace tombolix
