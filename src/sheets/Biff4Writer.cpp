/*
 * Builds one BIFF4 worksheet in memory and hands it to AtomicFile to write. RecordStream appends
 * little-endian records and fills in each record's length when it ends. Palette fits the look's
 * text, background and grid colours into the sixteen-entry colour table. writeFormats emits two
 * fonts, the General format, a style XF and three cell XFs, one per horizontal alignment.
 * worksheet() then writes column widths, the header in row 0 and the data in rows 1 to rowCount,
 * and closes with WINDOW2 and EOF. writeBiff4Sheet checks the row and column limits before
 * anything is built.
 */
#include "sheets/Biff4Writer.h"

#include "platform/TextCodec.h"
#include "platform/AtomicFile.h"

#include <QByteArray>
#include <array>

namespace tombolix {

namespace {

// Record type ids; each record goes out as its id, a 16-bit data length, then the data.
enum Record : quint16 {
    kBof = 0x0409,
    kCodepage = 0x0042,
    kDefaultRowHeight = 0x0225,
    kPalette = 0x0092,
    kFont = 0x0231,
    kFormat = 0x041E,
    kXf = 0x0443,
    kStyle = 0x0293,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kLabel = 0x0204,
    kBlank = 0x0201,
    kWindow2 = 0x023E,
    kEof = 0x000A,
};

constexpr quint16 kWorksheet = 0x0010;
constexpr quint16 kGbkCodepage = 936;
constexpr int kMaxTextBytes = 255; // the longest text cell Excel 4.0 keeps
constexpr int kMaxColumns = 256;
constexpr int kTwipsPerPixel = 15; // at 96 dots per inch
// Column widths count the digit width of the sheet's standard font (Arial
// 10, 7 pixels) and 5 pixels of margin.
constexpr int kStandardDigitPixels = 7;
constexpr int kColumnMarginPixels = 5;

// begin() writes the id and a zero length and remembers where that length sits; end() overwrites
// it with the bytes written since. Only one position is kept, so begin and end must alternate
// without nesting. Example: a FONT whose name is 5 bytes holds 2+2+2+1+5 = 12 bytes, so end()
// writes 0C 00.
class RecordStream {
public:
    void begin(quint16 type) {
        bytes_.reserve(bytes_.size() + 64);
        put16(type);
        lengthAt_ = bytes_.size();
        put16(0);
    }
    void end() {
        // The 2 skips the length field itself, which is not part of the data.
        const qsizetype length = bytes_.size() - lengthAt_ - 2;
        bytes_[lengthAt_] = char(length & 0xFF);
        bytes_[lengthAt_ + 1] = char((length >> 8) & 0xFF);
    }
    // Low byte first: put16(0x0409) appends 09 then 04, and put32 writes its low word before its
    // high word.
    void put8(unsigned value) { bytes_.append(char(value & 0xFF)); }
    void put16(unsigned value) {
        put8(value);
        put8(value >> 8);
    }
    void put32(quint32 value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    }
    void putBytes(const QByteArray& bytes) { bytes_.append(bytes); }
    void reserve(qsizetype size) { bytes_.reserve(size); }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    qsizetype lengthAt_ = 0;
};

// The sheet's sixteen colours (indexes 8 to 23). The look's colours take the
// entry that already holds them, or one of the last entries otherwise.
class Palette {
public:
    static constexpr int kFirstIndex = 8;

    // The first pass reuses any entry that already holds a wanted colour and marks it taken. The
    // second pass places each remaining colour from the last entry downward. An index of 0 means
    // "not yet placed", since every placed index is at least kFirstIndex. Example: text black is
    // found at entry 0 and gets index 8. A background of 0x123456 is not found, so it overwrites
    // entry 15 and gets index 23.
    explicit Palette(const std::array<quint32, 3>& wanted) {
        std::array<bool, 16> taken{};
        for (size_t i = 0; i < wanted.size(); ++i) {
            const int found = find(wanted[i]);
            if (found >= 0) {
                taken[size_t(found)] = true;
                index_[i] = kFirstIndex + found;
            }
        }
        int slot = int(colors_.size()) - 1;
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (index_[i] != 0)
                continue;
            const int found = find(wanted[i]);
            // Only a colour written earlier in this pass can be found here, so two equal new
            // colours share one entry.
            if (found >= 0 && taken[size_t(found)]) {
                index_[i] = kFirstIndex + found;
                continue;
            }
            // At most three entries are taken, so the downward search always stops within the
            // table.
            while (taken[size_t(slot)])
                --slot;
            colors_[size_t(slot)] = wanted[i];
            taken[size_t(slot)] = true;
            index_[i] = kFirstIndex + slot;
        }
    }
    // `wanted` is a LookColor, in the order the colours were passed to the constructor.
    int index(size_t wanted) const { return index_[wanted]; }
    const std::array<quint32, 16>& colors() const { return colors_; }

private:
    int find(quint32 rgb) const {
        for (size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i] == rgb)
                return int(i);
        return -1;
    }
    std::array<quint32, 16> colors_ = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                       0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000,
                                       0x800080, 0x008080, 0xC0C0C0, 0x808080};
    std::array<int, 3> index_{};
};

// Must follow the order of the colours given to Palette in worksheet().
enum LookColor : size_t { kText, kBackground, kGrid };

// Maps Left, Centre and Right to 1, 2 and 3; any other value falls back to 1.
unsigned horizontal(SheetColumn::Align align) {
    switch (align) {
    case SheetColumn::Align::Left:
        return 1;
    case SheetColumn::Align::Centre:
        return 2;
    case SheetColumn::Align::Right:
        return 3;
    }
    return 1;
}

// Cell formats: 0 is the standard style, then the grid's cells in the order
// of their horizontal alignment code: left 1, centre 2, right 3.
unsigned cellFormat(SheetColumn::Align align) {
    return horizontal(align);
}

// Writes red, green and blue, then a zero byte; 0x123456 becomes 12 34 56 00.
void putRgb(RecordStream& out, quint32 rgb) {
    out.put8(rgb >> 16);
    out.put8(rgb >> 8);
    out.put8(rgb);
    out.put8(0);
}

// The height is in twips: 13 pixels × 15 = 195. The name is GBK cut to 255 bytes so its length
// fits the one-byte count.
void writeFont(RecordStream& out, int pixels, bool bold, unsigned colorIndex, const QString& name) {
    const QByteArray encoded = TextCodec::leftBytes(TextCodec::encodeGbk(name), 255);
    out.begin(kFont);
    out.put16(unsigned(pixels * kTwipsPerPixel));
    out.put16(bold ? 0x0001 : 0x0000);
    out.put16(colorIndex);
    out.put8(unsigned(encoded.size()));
    out.putBytes(encoded);
    out.end();
}

void writeFormats(RecordStream& out, const SheetLook& look, const Palette& palette) {
    // Excel's automatic colour for the standard font.
    constexpr unsigned kAutomaticColor = 0x7FFF;
    // Font 0 is the standard Arial font; the look's font becomes font 1, which the cell XFs below
    // refer to.
    writeFont(out, 13, false, kAutomaticColor, QStringLiteral("Arial"));
    writeFont(out, look.fontPixels, look.bold, unsigned(palette.index(kText)), look.fontName);

    // Format 0, "General", the one every XF here names.
    out.begin(kFormat);
    out.put16(0);
    const QByteArray general("General");
    out.put8(unsigned(general.size()));
    out.putBytes(general);
    out.end();

    // The standard style: every attribute its own, nothing drawn.
    out.begin(kXf);
    out.put8(0);
    out.put8(0);
    out.put16(0xFFF5); // locked, a style, no parent
    out.put8(0x20);    // general alignment, at the bottom
    out.put8(0x00);
    out.put16(0);
    out.put32(0);
    out.end();

    const unsigned grid = unsigned(palette.index(kGrid));
    const unsigned fill = unsigned(palette.index(kBackground));
    // The loop order makes these XFs 1, 2 and 3, the numbers cellFormat returns for left, centre
    // and right; reordering the list would swap the alignment of columns.
    for (const auto align :
         {SheetColumn::Align::Left, SheetColumn::Align::Centre, SheetColumn::Align::Right}) {
        out.begin(kXf);
        out.put8(1);                        // the grid's font
        out.put8(0);                        // General
        out.put16(0x0001);                  // locked, a cell, parent style 0
        out.put8(horizontal(align) | 0x10); // centred vertically
        out.put8(0x78);                     // font, alignment, border and fill are the cell's own
        // Fill pattern 1, with the background's palette index in both colour fields (bits 6 and
        // 11).
        out.put16(1 | (fill << 6) | (fill << 11)); // solid fill
        constexpr quint32 kThin = 1;
        // A thin line in the grid colour, its index shifted past the 3-bit style, repeated in each
        // of the four bytes.
        const quint32 side = kThin | (grid << 3);
        out.put32(side | (side << 8) | (side << 16) | (side << 24));
        out.end();
    }

    // Ties XF 0 to the built-in Normal style.
    out.begin(kStyle);
    out.put16(0x8000); // built-in style of format 0
    out.put8(0);       // "Normal"
    out.put8(0xFF);
    out.end();
}

// An empty text becomes a BLANK record, which keeps the cell's format so its fill and border still
// show. Any other text becomes a LABEL of GBK bytes cut to kMaxTextBytes.
void writeCell(RecordStream& out, int row, int column, unsigned format, const QString& text) {
    if (text.isEmpty()) {
        out.begin(kBlank);
        out.put16(unsigned(row));
        out.put16(unsigned(column));
        out.put16(format);
        out.end();
        return;
    }
    const QByteArray encoded = TextCodec::leftBytes(TextCodec::encodeGbk(text), kMaxTextBytes);
    out.begin(kLabel);
    out.put16(unsigned(row));
    out.put16(unsigned(column));
    out.put16(format);
    out.put16(unsigned(encoded.size()));
    out.putBytes(encoded);
    out.end();
}

QByteArray worksheet(const SheetTable& table) {
    const SheetLook& look = table.look;
    const Palette palette({look.textRgb, look.backgroundRgb, look.gridRgb});
    const int columns = int(table.columns.size());
    RecordStream out;
    // A size hint only: about 24 bytes per cell, header row included, plus 1024 for the fixed
    // records.
    out.reserve(qsizetype(table.rowCount + 1) * columns * 24 + 1024);

    // BOF marks the stream as a worksheet.
    out.begin(kBof);
    out.put16(0);
    out.put16(kWorksheet);
    out.put16(0);
    out.end();

    out.begin(kCodepage);
    out.put16(kGbkCodepage);
    out.end();

    out.begin(kDefaultRowHeight);
    out.put16(0x0001); // the rows' height is not the standard font's
    // Row height in twips: 20 pixels become 300.
    out.put16(unsigned(look.rowPixels * kTwipsPerPixel));
    out.end();

    // The table's count, then each of its sixteen colours.
    out.begin(kPalette);
    out.put16(unsigned(palette.colors().size()));
    for (const quint32 rgb : palette.colors())
        putRgb(out, rgb);
    out.end();

    writeFormats(out, look, palette);

    // Widths count 1/256 of the standard digit after the margin. Example: 110 pixels → 105 → 105 ×
    // 256 / 7 = 3840. The result is clamped to 16 bits and uses at least one pixel.
    for (int c = 0; c < columns; ++c) {
        const int pixels = std::max(table.columns[size_t(c)].widthPixels - kColumnMarginPixels, 1);
        out.begin(kColInfo);
        out.put16(unsigned(c));
        out.put16(unsigned(c));
        out.put16(unsigned(std::min(pixels * 256 / kStandardDigitPixels, 0xFFFF)));
        // The column's default XF follows its data alignment.
        out.put16(cellFormat(table.columns[size_t(c)].align));
        out.put16(0);
        out.put16(0);
        out.end();
    }

    // Rows 0 up to one past the last (the header plus rowCount), columns 0 up to the column count.
    // Holding rowCount+1 in 16 bits is what limits kBiff4MaxRows.
    out.begin(kDimensions);
    out.put16(0);
    out.put16(unsigned(table.rowCount + 1));
    out.put16(0);
    out.put16(unsigned(columns));
    out.put16(0);
    out.end();

    // The header row uses headerAlign; data row r is written as sheet row r+1.
    for (int c = 0; c < columns; ++c) {
        const SheetColumn& column = table.columns[size_t(c)];
        writeCell(out, 0, c, cellFormat(column.headerAlign), column.caption);
    }
    for (int r = 0; r < table.rowCount; ++r)
        for (int c = 0; c < columns; ++c)
            writeCell(out, r + 1, c, cellFormat(table.columns[size_t(c)].align), table.text(r, c));

    out.begin(kWindow2);
    out.put16(0x0016); // grid lines, headers and zeros shown, in the grid's colour
    out.put16(0);
    out.put16(0);
    // The grid lines take the look's grid colour as RGB.
    putRgb(out, look.gridRgb);
    out.end();

    // EOF has no data; end() writes a length of 0.
    out.begin(kEof);
    out.end();
    return out.bytes();
}

} // namespace

// Both limits are checked before worksheet() builds the bytes, and commit() comes only after the
// whole stream is written.
void writeBiff4Sheet(const QString& path, const SheetTable& table) {
    AtomicFile file(path);
    if (table.rowCount > kBiff4MaxRows)
        file.fail(QStringLiteral("Excel 4.0 文件（*.xls）最多能存 %1 行，这里有 %2 行，"
                                 "请改存为 Excel 2007 文件（*.xlsx）")
                      .arg(kBiff4MaxRows)
                      .arg(table.rowCount));
    if (table.columns.size() > size_t(kMaxColumns))
        file.fail(QStringLiteral("Excel 4.0 文件（*.xls）最多能存 %1 列").arg(kMaxColumns));
    file.write(worksheet(table));
    file.commit();
}

} // namespace tombolix
