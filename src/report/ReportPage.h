#pragma once

// The report's pages: Chinese fonts, the glyphs no font can draw, and the
// writer that lays lines, wrapped table rows and pictures down the pages with
// their footer and repeated headers. Used by EventReport.cpp alone.

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tombolix::report {

// Fonts that hold Chinese on the systems the program runs on; the writer
// embeds the glyphs used.
inline const QStringList& cjkFamilies();

inline QFont cjkFont(double points, bool bold = false) {
    QFont font;
    font.setFamilies(cjkFamilies());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

inline const QStringList& cjkFamilies() {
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
//
// With no total of pages yet (0), the pages are laid out and counted and
// nothing is drawn: the pass that counts them costs their layout alone.
// Each font is resolved for the writer once, so its glyphs are looked up
// once for the whole report rather than for every cell.
class PageWriter {
public:
    PageWriter(QPdfWriter& writer, QPainter& painter, QString footer, int totalPages,
               GlyphCheck& glyphs)
        : writer_(writer), painter_(painter), footer_(std::move(footer)), total_(totalPages),
          drawing_(totalPages > 0), glyphs_(glyphs) {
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
        const QFont& shownFont = onWriter(font);
        const QString shown = glyphs_.shown(text);
        QTextLayout layout(shown, shownFont);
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
            if (drawing_) {
                painter_.setFont(shownFont);
                painter_.drawText(QRectF(0, y_, width_, h), int(align | Qt::AlignVCenter), part);
            }
            y_ += h;
        }
    }

    // Cells at the given left edges (fractions of the width), each wrapped
    // within its room; the row is as tall as its tallest cell.
    void row(const QStringList& cells, const std::vector<double>& lefts, const QFont& font) {
        const Cells laid = layOut(cells, lefts, font);
        need(laid.height);
        drawCells(laid);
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
        drawCells(laid);
        if (drawing_ && !picture.isNull()) {
            const QRectF& room = laid.cells[size_t(column)].room;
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
        if (drawing_) {
            const QSizeF shown = QSizeF(picture.size()).scaled(side * 2, side, Qt::KeepAspectRatio);
            painter_.drawImage(QRectF(0, y_, shown.width(), shown.height()), picture);
        }
        y_ += side + lineHeight(cjkFont(6)) * 0.3;
    }

    void rule() {
        need(lineHeight(cjkFont(6)));
        if (drawing_)
            painter_.drawLine(QPointF(0, y_), QPointF(width_, y_));
        y_ += lineHeight(cjkFont(6)) * 0.4;
    }

    void space(double lines) { y_ += lineHeight(cjkFont(10)) * lines; }

    double lineHeight(const QFont& font) { return QFontMetricsF(onWriter(font)).height() * 1.35; }

private:
    // A cell as laid out in its room: its lines, from the room's top.
    struct Cell {
        QRectF room;
        std::unique_ptr<QTextLayout> text;
        double textHeight = 0;
    };
    // A row's cells and the row's height.
    struct Cells {
        std::vector<Cell> cells;
        double height = 0;
    };

    // The font as the writer measures and draws it, resolved once.
    const QFont& onWriter(const QFont& font) {
        for (const auto& [asked, resolved] : fonts_)
            if (asked == font)
                return resolved;
        fonts_.emplace_back(font, QFont(font, &writer_));
        return fonts_.back().second;
    }

    // Each cell laid out once, wrapped at word boundaries or anywhere in its
    // room, and drawn from that same layout.
    Cells layOut(const QStringList& cells, const std::vector<double>& lefts, const QFont& font) {
        const QFont& shownFont = onWriter(font);
        const double line = lineHeight(font);
        const double spacing = QFontMetricsF(shownFont).height() * 0.35;
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        Cells laid;
        laid.height = line;
        for (int i = 0; i < cells.size(); ++i) {
            const double left = lefts[size_t(i)] * width_;
            const double right =
                (size_t(i) + 1 < lefts.size() ? lefts[size_t(i) + 1] : 1.0) * width_;
            Cell cell;
            cell.room = QRectF(left, 0, right - left - line * 0.2, 0);
            cell.text = std::make_unique<QTextLayout>(glyphs_.shown(cells[i]), shownFont);
            cell.text->setTextOption(option);
            cell.text->beginLayout();
            for (QTextLine l = cell.text->createLine(); l.isValid(); l = cell.text->createLine()) {
                l.setLineWidth(cell.room.width());
                l.setPosition(QPointF(0, cell.textHeight));
                cell.textHeight += l.height();
            }
            cell.text->endLayout();
            laid.height = std::max(laid.height, cell.textHeight + spacing);
            laid.cells.push_back(std::move(cell));
        }
        return laid;
    }

    // Each cell's lines in the middle of the row's height.
    void drawCells(const Cells& laid) {
        if (!drawing_)
            return;
        for (const Cell& cell : laid.cells)
            cell.text->draw(&painter_,
                            QPointF(cell.room.left(), y_ + (laid.height - cell.textHeight) / 2));
    }

    void startPage() {
        ++page_;
        y_ = 0;
        if (drawing_) {
            const QFont& small = onWriter(cjkFont(9));
            painter_.setFont(small);
            const QRectF footer(0, footerTop_, width_, lineHeight(small));
            const QString number = QStringLiteral("第 %1 页，共 %2 页").arg(page_).arg(total_);
            const double numberWidth = QFontMetricsF(small).horizontalAdvance(number);
            painter_.drawText(footer.adjusted(0, 0, -numberWidth * 1.2, 0),
                              int(Qt::AlignLeft | Qt::AlignVCenter) | kWrap, footer_);
            painter_.drawText(footer, int(Qt::AlignRight | Qt::AlignVCenter), number);
        }
        if (continuation_) {
            // Drawn from the top of the fresh page, where there is room.
            const std::function<void()> draw = continuation_;
            draw();
        }
        top_ = y_;
    }

    void newPage() {
        if (drawing_)
            writer_.newPage();
        startPage();
    }

    static constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

    QPdfWriter& writer_;
    QPainter& painter_;
    QString footer_;
    int total_;
    bool drawing_;
    GlyphCheck& glyphs_;
    std::function<void()> continuation_;
    std::vector<std::pair<QFont, QFont>> fonts_;
    double width_ = 0;
    double footerTop_ = 0;
    double y_ = 0;
    double top_ = 0; // where the page's own content begins
    int page_ = 0;
};

} // namespace tombolix::report
