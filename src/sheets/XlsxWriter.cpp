/*
 * Writes a SheetTable as a one-worksheet xlsx through libxlsxwriter, into the temporary path of an
 * AtomicFile that is committed only once the workbook has closed without error. Sheet row 0 holds
 * the column captions and table row r goes to sheet row r + 1. Three cell formats, one per
 * alignment, are built once and shared by every cell. Widths and heights are converted from pixels
 * to Excel's units, and every text is measured against the cell limit and escaped before the
 * library sees it. Any failure, in checks, writing or closing, is reported through file.fail.
 */
#include "sheets/XlsxWriter.h"

#include "platform/AtomicFile.h"
#include "platform/LibraryFileName.h"

#include <cerrno>
#include <memory>
#include <xlsxwriter.h>

namespace tombolix {

namespace {

// A 16 pixel font becomes 12 points.
constexpr double kPointsPerPixel = 0.75; // at 96 dots per inch
constexpr int kMaxTextLength = 32767;    // characters in one cell
// Excel's column width unit: the standard font's digit, 7 pixels, plus a
// margin of 5 pixels.
double widthInDigits(int pixels) {
    // For example, 75 pixels gives (75 - 5) / 7 = 10 digits; 5 pixels or fewer gives a width of 0.
    return pixels > 5 ? (pixels - 5) / 7.0 : 0.0;
}

uint8_t alignment(SheetColumn::Align align) {
    switch (align) {
    case SheetColumn::Align::Left:
        return LXW_ALIGN_LEFT;
    case SheetColumn::Align::Centre:
        return LXW_ALIGN_CENTER;
    case SheetColumn::Align::Right:
        return LXW_ALIGN_RIGHT;
    }
    // Reached only for a value outside the three enumerators.
    return LXW_ALIGN_LEFT;
}

// A workbook abandoned by an error is freed without writing anything.
struct WorkbookDeleter {
    // Runs only while the pointer still owns the workbook; once workbook_close is handed it, the
    // deleter holds nothing.
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookDeleter>;

bool isHex(QChar ch) {
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// "_x" four hex digits and "_" at i: what a reader takes for an escape.
bool looksEscaped(const QString& text, qsizetype i) {
    // The escape spans i to i + 6, so a match needs at least seven characters from i; "_x0041_"
    // matches at 0 in a seven-character text.
    if (i + 6 >= text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isHex(text[k]))
            return false;
    return true;
}

// Characters XML cannot carry are written in the workbook's own escape
// _xHHHH_, as is the underscore of a text that would otherwise read as one.
QByteArray cellText(const QString& text) {
    // Stays empty until the first character needing an escape; only then is the prefix copied, so
    // text with nothing to escape is never rebuilt.
    QString escaped;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Tab, newline and carriage return are valid in XML and pass through; every other
        // character below 0x20 is escaped.
        const bool control = ch.unicode() < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r';
        // Only the leading underscore is escaped: "_x0041_" becomes "_x005F_x0041_", which a
        // reader turns back into "_x0041_".
        const bool lookalike = looksEscaped(text, i);
        const bool nonCharacter = ch.unicode() == 0xFFFE || ch.unicode() == 0xFFFF;
        if (control || lookalike || nonCharacter) {
            if (!changed) {
                escaped = text.left(i);
                changed = true;
            }
            // Four upper-case hex digits, zero-padded: U+0001 becomes "_x0001_".
            escaped += QStringLiteral("_x%1_").arg(
                QString::number(ch.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        } else if (changed) {
            escaped += ch;
        }
    }
    return (changed ? escaped : text).toUtf8();
}

lxw_format* cellFormat(lxw_workbook* workbook, const SheetLook& look, const QByteArray& fontName,
                       SheetColumn::Align align) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_font_name(format, fontName.constData());
    format_set_font_size(format, look.fontPixels * kPointsPerPixel);
    if (look.bold)
        format_set_bold(format);
    format_set_font_color(format, look.textRgb);
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, look.backgroundRgb);
    format_set_border(format, LXW_BORDER_THIN);
    format_set_border_color(format, look.gridRgb);
    format_set_align(format, alignment(align));
    // A second call sets the vertical alignment alongside the horizontal one set above.
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    return format;
}

} // namespace

void writeXlsxSheet(const QString& path, const SheetTable& table) {
    AtomicFile file(path);
    // The header takes one sheet row, so rowCount + 1 rows are needed; the most data rows accepted
    // is LXW_ROW_MAX - 1.
    if (table.rowCount >= LXW_ROW_MAX)
        file.fail(QStringLiteral("Excel 2007 文件最多能存 %1 行，这里有 %2 行")
                      .arg(LXW_ROW_MAX - 1)
                      .arg(table.rowCount));
    if (table.columns.size() > size_t(LXW_COL_MAX))
        file.fail(QStringLiteral("Excel 2007 文件最多能存 %1 列").arg(LXW_COL_MAX));

    // The temporary path as bytes the C library can open; empty when the name cannot be
    // represented that way.
    const QByteArray name = stdioFileName(file.temporaryPath());
    if (name.isEmpty())
        file.fail(QStringLiteral("文件名或文件夹名中有本机系统无法处理的字符，"
                                 "请换用只有中文、字母和数字的名称"));
    // Texts go to the shared string table, as Excel writes them: repeated
    // prize names are stored once, and readers undo the escapes there.
    WorkbookPtr workbook(workbook_new(name.constData()));
    // A null workbook leaves sheet null too, so one check covers both failures.
    lxw_worksheet* sheet = workbook ? workbook_add_worksheet(workbook.get(), nullptr) : nullptr;
    if (!sheet)
        file.fail(QStringLiteral("无法建立工作表（内存或临时文件不足）"));

    const SheetLook& look = table.look;
    const QByteArray fontName = look.fontName.toUtf8();
    // Indexed by the enumerator's value, so the three Align values must be 0, 1 and 2.
    lxw_format* formats[3];
    for (const auto align :
         {SheetColumn::Align::Left, SheetColumn::Align::Centre, SheetColumn::Align::Right})
        formats[int(align)] = cellFormat(workbook.get(), look, fontName, align);
    const auto formatOf = [&formats](SheetColumn::Align align) { return formats[int(align)]; };

    const int columns = int(table.columns.size());
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             widthInDigits(table.columns[size_t(c)].widthPixels), nullptr);

    const double rowPoints = look.rowPixels * kPointsPerPixel;
    // Every cell gets its format even when empty: a blank cell is written so the fill and border
    // still show.
    const auto put = [&](int row, int column, const QString& text, lxw_format* format) {
        if (text.size() > kMaxTextLength)
            file.fail(QStringLiteral("第 %1 行第 %2 列的文字超过 %3 个字符")
                          .arg(row + 1)
                          .arg(column + 1)
                          .arg(kMaxTextLength));
        const lxw_error error =
            text.isEmpty() ? worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(column), format)
                           : worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                                    cellText(text).constData(), format);
        if (error != LXW_NO_ERROR)
            file.fail(QString::fromUtf8(lxw_strerror(error)));
    };
    // Runs to rowCount inclusive because row 0 is the header.
    for (int r = 0; r <= table.rowCount; ++r) {
        worksheet_set_row(sheet, lxw_row_t(r), rowPoints, nullptr);
        for (int c = 0; c < columns; ++c) {
            const SheetColumn& column = table.columns[size_t(c)];
            if (r == 0)
                put(0, c, column.caption, formatOf(column.headerAlign));
            else
                put(r, c, table.text(r - 1, c), formatOf(column.align));
        }
    }

    // Cleared so that a nonzero errno after closing comes from the close itself; a system error is
    // reported in preference to the library's message.
    errno = 0;
    // Ownership passes to workbook_close, which writes the file and frees the workbook whatever
    // its result.
    const lxw_error error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR) {
        const int cause = errno;
        if (cause != 0)
            file.fail(std::error_code(cause, std::generic_category()));
        file.fail(QString::fromUtf8(lxw_strerror(error)));
    }
    // Reached only when every step above succeeded; the target file changes only here.
    file.commit();
}

} // namespace tombolix
