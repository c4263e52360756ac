/*
 * Builds the PDF results report that is signed after an event, from the journal's record of it.
 * printEventReport reads the settings, holds the title against the journal and sets up readers for
 * winner photos and prize pictures. writeEventReport lays the report out twice through drawReport:
 * first into a scratch buffer with no page total, so PageWriter only counts pages, then for real
 * with that count so every footer can name the total. drawItem and drawReset each add a captioned
 * table whose caption and header are repeated on the pages it continues on. One GlyphCheck is
 * shared by both passes.
 */
#include "report/EventReport.h"

#include "report/ReportPage.h"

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

using namespace report;

// The writer's resolution, set in setUp; PageWriter measures in device pixels at it, so 12 mm
// comes to 12 / 25.4 * 300 ≈ 141.7 pixels.
constexpr int kDpi = 300;
// The same margin on all four sides of the A4 page.
constexpr double kMarginMm = 15;

// Keeps the first 19 characters, date and time to the second, which drops any fraction or zone
// suffix. An empty time, from before the record began, becomes a fixed label instead.
QString shownTime(const QString& at) {
    // The journal's ISO time to the second, in the event's own local time.
    return at.isEmpty() ? QStringLiteral("（记录开始前）")
                        : at.left(19).replace(QLatin1Char('T'), ' ');
}

// Photos are printed 12 mm high, read at this many pixels a side: sharp at
// that size on paper.
constexpr double kPhotoMm = 12;
// Close to the ≈141.7 device pixels that a 12 mm photo covers at kDpi.
constexpr int kPhotoPixels = 140;
// Prize pictures are requested at this square size, then scaled with their aspect ratio kept to
// prizeSide.
constexpr int kPrizePixels = 300;

// One prize item in order: caption, rule, optional range, prize picture, then the winners table or
// a "no winners" line, then removals and absences. Calling need before anything is drawn keeps the
// caption from being left alone at the foot of a page.
void drawItem(PageWriter& out, const journal::RecordedItem& item, const ReportPictures& pictures) {
    const QFont heading = cjkFont(13, true);
    const QFont text = cjkFont(10);
    const QFont small = cjkFont(9);
    const QString caption = QStringLiteral("%1　奖品：%2　中奖 %3 人（共 %4 名）")
                                .arg(item.name, item.prize)
                                .arg(item.winners.size())
                                .arg(item.total);
    // With a prize function the picture comes from writeEventReport's per-item cache, so both
    // passes get the same image. Without one the picture is null and takes no room.
    const QImage prize =
        pictures.prize ? pictures.prize(item.name, QSize(kPrizePixels, kPrizePixels)) : QImage();
    // A prize picture is four text lines high. The reserve below covers the heading and that
    // picture, plus either one photo row and its header or three text lines.
    const double prizeSide = out.lineHeight(text) * 4;
    const double photoSide = kPhotoMm / 25.4 * kDpi;
    // The caption stays with the start of what it heads.
    out.need(out.lineHeight(heading) + (prize.isNull() ? 0 : prizeSide) +
             (pictures.photo ? out.lineHeight(text) + photoSide : 3 * out.lineHeight(text)));
    out.space(0.6);
    out.line(caption, heading);
    out.rule();
    if (!item.range.isEmpty())
        out.line(QStringLiteral("可抽范围：") + item.range, text);
    if (!prize.isNull())
        out.picture(prize, prizeSide);
    if (item.winners.empty()) {
        out.line(QStringLiteral("尚无中奖者"), text);
    } else {
        // With photos, the photo stands between the count and the number.
        constexpr int kPhotoColumn = 1;
        // Left edges of the columns as fractions of the width. A cell runs to the next edge, or to
        // 1.0 after the last one; without photos the department column spans 0.55 to 0.72. There
        // must be as many edges as cells, because layOut indexes lefts by cell.
        const std::vector<double> lefts =
            pictures.photo ? std::vector<double>{0.0, 0.06, 0.13, 0.26, 0.38, 0.57, 0.72, 0.8}
                           : std::vector<double>{0.0, 0.06, 0.2, 0.34, 0.55, 0.72, 0.8};
        QStringList headings = {QStringLiteral("序号"),    QStringLiteral("工号"),
                                QStringLiteral("姓名"),    QStringLiteral("公司"),
                                QStringLiteral("部门"),    QStringLiteral("来源"),
                                QStringLiteral("抽中时间")};
        // Inserted at the same index as the empty photo cell, so headings, cells and the eight
        // edges line up.
        if (pictures.photo)
            headings.insert(kPhotoColumn, QStringLiteral("照片"));
        // Captures the edges and headings by value, so the continuation that copies this lambda
        // carries its own data.
        const auto header = [&out, lefts, headings] {
            out.row(headings, lefts, cjkFont(10, true));
        };
        header();
        // Runs at the top of each new page while the table goes on: the caption with a "continued"
        // suffix in a smaller bold font, then the header again.
        out.setContinuation([&out, caption, header] {
            out.line(caption + QStringLiteral("（续）"), cjkFont(11, true));
            header();
        });
        int n = 0;
        for (const journal::RecordedWinner& w : item.winners) {
            // The source column is left blank for a winner with no drawing time. Otherwise it says
            // whether the winner came from the white list or from a draw.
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
            // An empty text cell keeps the photo's column in the layout, and pictureRow draws the
            // picture in that cell's room.
            cells.insert(kPhotoColumn, QString());
            // In the counting pass the photo function returns a null image. The row is still at
            // least photoSide high, so both passes break pages in the same places.
            out.pictureRow(pictures.photo(w, QSize(kPhotoPixels, kPhotoPixels)), kPhotoColumn,
                           photoSide, cells, lefts, text);
        }
        // Cleared so that page breaks in the sections that follow do not repeat this table's
        // caption and header.
        out.setContinuation({});
    }
    if (!item.removals.empty()) {
        out.space(0.3);
        out.line(QStringLiteral("撤销的中奖："), cjkFont(10, true));
        // These rows start at 0.06, so nothing is drawn where the count column is.
        const std::vector<double> lefts = {0.06, 0.2, 0.34};
        for (const journal::RecordedRemoval& r : item.removals)
            out.row({r.number, r.name, QStringLiteral("撤销于 ") + shownTime(r.at)}, lefts, small);
    }
    if (!item.absences.empty()) {
        out.space(0.3);
        out.line(QStringLiteral("缺席补抽："), cjkFont(10, true));
        // The fourth column names the replacement winner, or says that no redraw has happened yet
        // when redrawnNumber is empty.
        const std::vector<double> lefts = {0.06, 0.2, 0.34, 0.62};
        for (const journal::RecordedAbsence& a : item.absences)
            out.row({a.number, a.name, QStringLiteral("缺席于 ") + shownTime(a.at),
                     a.redrawnNumber.isEmpty()
                         ? QStringLiteral("尚未补抽")
                         : QStringLiteral("补抽：%1 %2").arg(a.redrawnNumber, a.redrawnName)},
                    lefts, small);
    }
}

// The winners an initialisation erased: they were drawn, and the record
// says so.
void drawReset(PageWriter& out, const journal::RecordedReset& reset) {
    // An erased winners table from one initialisation, with the same pattern of caption, repeated
    // header and continuation as drawItem.
    const QFont heading = cjkFont(12, true);
    const QFont text = cjkFont(10);
    const QString caption = QStringLiteral("初始化（%1）清除的中奖者：%2 名")
                                .arg(shownTime(reset.at))
                                .arg(reset.erased.size());
    // Room for the caption, the header and the first row together.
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
    // Ends the repeated header before the next reset or the closing lines.
    out.setContinuation({});
}

// The whole report on `writer`; returns the number of pages.
int drawReport(QPdfWriter& writer, const QString& title, const journal::EventRecord& record,
               const QDateTime& printedAt, const ReportPictures& pictures, int totalPages,
               GlyphCheck& glyphs) {
    // Returns -1 when the painter cannot start on the writer; writeEventReport treats that as a
    // failure.
    QPainter painter;
    if (!painter.begin(&writer))
        return -1;
    const journal::Verdict& verdict = record.verdict;
    // The footer on every page carries the fingerprint and entry count. A journal that fails the
    // check gets a warning instead that the report cannot serve as proof.
    const QString footer = verdict.ok ? QStringLiteral("日志指纹 %1（共 %2 条记录，校验通过）")
                                            .arg(verdict.fingerprint)
                                            .arg(verdict.entries)
                                      : QStringLiteral("日志校验未通过，本报告不能作为凭证");
    // totalPages 0 makes PageWriter lay out and count without drawing.
    PageWriter out(writer, painter, footer, totalPages, glyphs);

    // An empty title falls back to a fixed heading.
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
    // witnessFrom is the first entry that carries a witness signature; 0 prints no witness line.
    if (verdict.ok && verdict.witnessFrom > 0)
        out.line(QStringLiteral("本活动使用见证口令：第 %1 条起的记录带有见证签名，须由知道口令的人"
                                "用 tombolix-db verify 文件 --witness 口令 核对")
                     .arg(verdict.witnessFrom),
                 cjkFont(10));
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
    // Every text checked by glyphs has been laid out before this line. Both passes therefore see
    // the same list here, and the line takes the same height in each.
    if (!glyphs.missing().isEmpty())
        out.line(QStringLiteral("本机字体中没有以下字符的字形，报告中以代码表示：%1")
                     .arg(glyphs.missing().join(QStringLiteral("、"))),
                 cjkFont(9));

    const QFont sign = cjkFont(12);
    // Six 12-point lines cover what follows: spaces of 2, 1 and 1 lines in the 10-point height
    // plus two 12-point lines. The two signature lines therefore stay on one page.
    out.need(out.lineHeight(sign) * 6);
    out.space(2);
    for (const QString& who : {QStringLiteral("操作员签名："), QStringLiteral("见证人签名：")}) {
        out.line(who + QStringLiteral("______________________　　日期：______________"), sign);
        out.space(1);
    }
    // The count is read before end(); a failing end() turns the result into -1.
    const int pages = out.pages();
    return painter.end() ? pages : -1;
}

// Both passes use this identical layout and resolution, so the page geometry they count with is
// the same.
void setUp(QPdfWriter& writer, const QString& title) {
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setResolution(kDpi);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tombolix"));
}

// Stops at the first winner whose number and company find a photo.
bool hasWinnerPhoto(photos::PictureFolder& folder, const journal::EventRecord& record) {
    for (const journal::RecordedItem& item : record.items)
        for (const journal::RecordedWinner& w : item.winners)
            if (!folder.findPhoto(w.number, w.company).isEmpty())
                return true;
    return false;
}

} // namespace

void writeEventReport(const QString& path, const QString& title, const journal::EventRecord& record,
                      const QDateTime& printedAt, const ReportPictures& pictures) {
    // The report is built in memory first and handed to the file only when both passes succeed.
    AtomicFile file(path);
    GlyphCheck glyphs;
    // A prize picture decides whether its item has room for it: each is read
    // once and the same in both passes. A photo's row is as tall without it,
    // so the pass that counts pages reads none.
    ReportPictures drawn = pictures;
    ReportPictures counting;
    if (pictures.prize) {
        // Held by shared_ptr so the drawn and counting copies of the lambda share one cache. It is
        // keyed by item name alone: a later call with another size gets the first image read.
        auto read = std::make_shared<QHash<QString, QImage>>();
        drawn.prize = [read, prize = pictures.prize](const QString& itemName, QSize size) {
            auto known = read->constFind(itemName);
            if (known == read->constEnd())
                known = read->insert(itemName, prize(itemName, size));
            return *known;
        };
        counting.prize = drawn.prize;
    }
    // The photo column stays in the layout so rows keep their height, but the counting pass reads
    // no photo files. Without a photo function, counting has none either.
    if (pictures.photo)
        counting.photo = [](const journal::RecordedWinner&, QSize) { return QImage(); };
    // Laid out once to count the pages, then drawn with the count; the note
    // of undrawable characters is known from the first pass on.
    int pages = 0;
    {
        // The first pass's PDF goes into this buffer and is thrown away; only its page count is
        // kept.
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
        // A failed counting pass skips the second drawReport, and the failure is passed to
        // file.fail.
        if (pages < 0 || drawReport(writer, title, record, printedAt, drawn, pages, glyphs) < 0)
            file.fail(QStringLiteral("无法生成 PDF"));
    }
    // Reached after the writer's scope has closed, so the writer is destroyed before the buffer's
    // bytes are taken.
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
    // Read after the title is noted, so the record includes that note.
    journal::EventRecord record = journal::eventRecord(connection);
    // A copy taken without its settings file has no title to hold.
    const QString difference = QFileInfo::exists(ProgramDir::file(QStringLiteral("config.ini")))
                                   ? journal::titleDifference(connection, settings.ATltle)
                                   : QString();
    // A title that differs turns a passing verdict into a failed one, with the difference as its
    // reason; the report and the return value both show that.
    if (record.verdict.ok && !difference.isEmpty()) {
        record.verdict.ok = false;
        record.verdict.reason = difference;
    }
    ReportPictures pictures;
    const QString folder = photos::photoFolder(settings.PhotoFolder);
    // Shared between hasWinnerPhoto and the photo lambda, which keeps it alive for as long as the
    // report needs it.
    auto found = std::make_shared<photos::PictureFolder>(folder);
    // A folder without a photo of any winner gives the report no photo
    // column: the rows keep the height of their text.
    if (QFileInfo(folder).isDir() && hasWinnerPhoto(*found, record)) {
        const QString cache = photos::pictureCacheFolder();
        pictures.photo = [found, cache](const journal::RecordedWinner& w, QSize size) {
            const QString file = found->findPhoto(w.number, w.company);
            return file.isEmpty() ? QImage() : photos::readThroughCache(cache, file, size).image;
        };
    }
    if (QFileInfo(photos::prizeFolder()).isDir()) {
        auto prizes = std::make_shared<photos::PictureFolder>(photos::prizeFolder());
        // Prize pictures are looked up by the trimmed item name.
        pictures.prize = [prizes](const QString& itemName, QSize size) {
            const QString file = prizes->find(itemName.trimmed());
            return file.isEmpty() ? QImage() : photos::readPicture(file, size).image;
        };
    }
    // The record's own title wins unless it is null. An empty but non-null title is used as it is,
    // and drawReport then prints its fixed heading.
    writeEventReport(path, record.title.isNull() ? settings.ATltle : record.title, record,
                     QDateTime::currentDateTime(), pictures);
    // The verdict as the report shows it, including any failure caused by a title difference.
    return record.verdict;
}

} // namespace tombolix
