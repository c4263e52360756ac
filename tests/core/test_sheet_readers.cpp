/*
 * Exercises the sheet readers that openSheet returns for xlsx, xls, text, HTML and Excel 2003 XML
 * files, reading cells by 1-based row and column through cell(), text() and cellText(). Fixtures
 * from other programs, workbooks built byte by byte, and files written by libxlsxwriter or
 * writeZip are checked for each cell's text and kind, and for nextRowWithData, sheetName,
 * hiddenBesideVisible and shareRead. Failures are expected as FileError, whose text names the file
 * and gives the cause in Chinese, often with the row, column and cell address. The last tests feed
 * oversized, deeply nested, self-expanding and random input, and expect either such an error or a
 * read that ends within ten seconds.
 */
#include "platform/TextCodec.h"
#include "sheets/CellText.h"
#include "sheets/NumberFormat.h"
#include "sheets/SheetReader.h"
#include "sheets/TextSheetReader.h"
#include "sheets/XlsxSheetReader.h"
#include "support/SheetFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <xlsxwriter.h>

using namespace tombolix;
using namespace tombolix::sheets;
using tombolix::test::sheetFixture;
using tombolix::test::writeZip;
using tombolix::test::xlsxParts;

namespace {

// The decimal separator passed here is a dot, so numbers come out as the expectations write them,
// such as 12.5. CellToText passes a comma to show that the separator comes from this argument.
QString textOf(SheetReader& reader, int row, int column) {
    return cellText(reader.cell(row, column), QStringLiteral("."));
}

// Throws instead of asserting because gtest's ASSERT macros work only in functions that return
// void.
QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

// The message of the FileError that opening and reading the first rows
// raises; empty when nothing is raised.
QString failureOf(const QString& path) {
    // Cells are read as well as the file opened, because some faults are raised only when a cell
    // is reached. Any exception other than FileError still escapes and fails the test.
    try {
        auto reader = openSheet(path);
        for (int row = 1; row <= 10; ++row)
            for (int column = 1; column <= 4; ++column)
                reader->text(row, column);
    } catch (const FileError& e) {
        return e.text();
    }
    return QString();
}

// Row and column count from 1, and the text is UTF-8.
struct Expect {
    int row;
    int column;
    const char* text;
};

// The employee rows every fixture holds, as the import reads them.
const std::vector<Expect> kEmployeeRows = {
    {1, 1, "总厂"},     {1, 2, "研发部"}, {1, 3, "张三"},   {1, 4, "1001"},    {2, 1, "分厂"},
    {2, 4, "1002"},     {3, 2, ""},       {3, 4, "12.5"},   {4, 3, "O'Brien"}, {4, 4, "042"},
    {5, 1, "深圳工厂"}, {6, 1, ""},       {6, 2, "销售部"}, {7, 3, "也不读"},  {8, 1, ""},
};

} // namespace

// Four fixtures from different writers must give the same employee cells. The xlwt file checks
// fewer extras. Numbers such as 1234.5 and 0.3 come out without stray digits, and a 17-digit value
// shows 15 significant digits in E notation.
TEST(SheetReaders, FixturesFromOtherProgramsReadCellByCell) {
    // Cells beyond the four employee columns: dates, times, true/false,
    // money and numbers that need all fifteen digits.
    const std::vector<Expect> workbookExtras = {{1, 5, "2024-03-05"},
                                                {2, 5, "2024-03-05 13:45:07"},
                                                {1, 6, "2024-12-31"},
                                                {2, 6, "08:30:00"},
                                                {3, 5, "TRUE"},
                                                {4, 5, "FALSE"},
                                                {5, 5, "1234.5"},
                                                {4, 6, "0.3"},
                                                {5, 6, "1.23456789012346E+17"}};
    const struct {
        const char* file;
        const char* format;
        std::vector<Expect> extras;
    } cases[] = {
        {"openpyxl.xlsx", "xlsx", workbookExtras},
        {"libreoffice.xlsx", "xlsx", workbookExtras},
        {"libreoffice.xls", "xls", workbookExtras},
        {"xlwt.xls",
         "xls",
         {{1, 5, "2024-03-05"}, {2, 5, "2024-03-05 13:45:07"}, {3, 5, "TRUE"}, {5, 5, "1234.5"}}},
    };
    // Each read from a folder and under a name with letters outside the
    // Chinese code page, which Windows names may hold.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("活动 한국")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The two xlsx cases share one copy name, and QFile::copy does not overwrite an existing
        // file, so the earlier copy is removed first.
        const QString copy = dir.filePath(QStringLiteral("活动 한국/名单 😀.") + c.format);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(sheetFixture(QString::fromUtf8(c.file)), copy));
        auto reader = openSheet(copy);
        // format() gives the kind the reader detected from the content, here matching each
        // fixture's extension.
        EXPECT_EQ(reader->format(), QLatin1String(c.format));
        std::vector<Expect> all = kEmployeeRows;
        all.insert(all.end(), c.extras.begin(), c.extras.end());
        for (const Expect& e : all)
            EXPECT_EQ(textOf(*reader, e.row, e.column), QString::fromUtf8(e.text))
                << "row " << e.row << " column " << e.column;
        // Row 1 column 4 holds 1001 as text and the cell below it holds 1002 as a number, yet both
        // read as plain digits.
        EXPECT_EQ(reader->cell(1, 5).kind, Cell::Kind::Date);
        EXPECT_EQ(reader->cell(1, 4).kind, Cell::Kind::Text);
        EXPECT_EQ(reader->cell(2, 4).kind, Cell::Kind::Number);
        // Row 6 holds a department, row 7 a whole row; nothing after.
        EXPECT_EQ(reader->nextRowWithData(5), 6);
        EXPECT_EQ(reader->nextRowWithData(6), 7);
        EXPECT_EQ(reader->nextRowWithData(7), 0);
        EXPECT_EQ(reader->sheetName(), QString::fromUtf8("员工"));
        EXPECT_FALSE(reader->hiddenBesideVisible());
    }
    // Excel's own error values cannot become text: the message names the
    // file, the cell and the value.
    for (const char* file : {"openpyxl.xlsx", "libreoffice.xls"}) {
        auto reader = openSheet(sheetFixture(QString::fromUtf8(file)));
        try {
            reader->text(1, 7);
            ADD_FAILURE() << "an error value read as text in " << file;
        } catch (const FileError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(file)));
            EXPECT_TRUE(e.text().contains(QLatin1String("G1")));
            EXPECT_TRUE(e.text().contains(QLatin1String("#N/A")));
        }
    }
    // A formula's value as last calculated; reading back to an earlier row
    // after a later one gives the same cells.
    for (const char* file : {"libreoffice.xlsx", "libreoffice.xls"}) {
        auto office = openSheet(sheetFixture(QString::fromUtf8(file)));
        EXPECT_EQ(textOf(*office, 2, 7), QLatin1String("6")) << file;
        EXPECT_EQ(office->cell(3, 6).text, QLatin1String("#DIV/0!")) << file;
        EXPECT_EQ(textOf(*office, 7, 1), QString::fromUtf8("总厂")) << file;
        EXPECT_EQ(textOf(*office, 1, 3), QString::fromUtf8("张三")) << file;
    }
    // A workbook that uses the 1904 date system reads as the same date.
    EXPECT_EQ(textOf(*openSheet(sheetFixture(QStringLiteral("openpyxl-1904.xlsx"))), 1, 1),
              QLatin1String("2024-03-05"));
}

// Six writers store the same numbers under formats of zeros. Each row's text must carry the
// padding Excel would show.
TEST(SheetReaders, NumbersInAFormatOfZerosReadAsExcelShowsThem) {
    for (const char* file :
         {"zeros-openpyxl.xlsx", "zeros-xlsxwriter.xlsx", "zeros-libreoffice.xlsx",
          "zeros-xlwt.xls", "zeros-libreoffice.xls", "zeros-gnumeric.xls"}) {
        SCOPED_TRACE(file);
        auto reader = openSheet(sheetFixture(QString::fromUtf8(file)));
        const QStringList shown = {"000042", "1234567", "00000007", "12.5", "42"};
        for (int row = 1; row <= shown.size(); ++row)
            EXPECT_EQ(reader->text(row, 4), shown[row - 1]) << "row " << row;
    }
    // Excel rounds to a whole number before padding.
    EXPECT_EQ(cellText(Cell::ofNumber(41.5, 6), QStringLiteral(".")), QLatin1String("000042"));
    EXPECT_EQ(cellText(Cell::ofNumber(-3, 4), QStringLiteral(".")), QLatin1String("-0003"));
    for (const auto& [code, digits] : std::vector<std::pair<const char*, int>>{
             {"000000", 6}, {"00000000;(00000000)", 8}, {"0", 0}, {"00.00", 0}, {"#,##0", 0}})
        EXPECT_EQ(zeroPaddedDigits(QString::fromLatin1(code)), digits) << code;
}

// Each file has a formula in D3 with no usable result. Its kind is Uncalculated, and text() throws
// naming the file, row 3, D3 and the programs to open and save it in. Rows 2 and 4 still read
// afterwards, so one refused cell leaves the reader usable.
TEST(SheetReaders, FormulasWithoutAResultAreRefusedWithWhatToDo) {
    // openpyxl writes no result, xlsxwriter a placeholder 0 with the workbook
    // marked to be calculated on opening, xlwt an empty text.
    for (const char* file :
         {"formula-openpyxl.xlsx", "formula-xlsxwriter.xlsx", "formula-xlwt.xls"}) {
        SCOPED_TRACE(file);
        auto reader = openSheet(sheetFixture(QString::fromUtf8(file)));
        EXPECT_EQ(reader->text(2, 4), QLatin1String("1002"));
        EXPECT_EQ(reader->cell(3, 4).kind, Cell::Kind::Uncalculated);
        try {
            reader->text(3, 4);
            ADD_FAILURE() << "a formula without a result read as text";
        } catch (const FileError& e) {
            for (const QString& part : {QString::fromUtf8(file), QStringLiteral("第 3 行"),
                                        QStringLiteral("D3"), QStringLiteral("Excel 或 WPS")})
                EXPECT_TRUE(e.text().contains(part)) << e.text().toStdString();
        }
        EXPECT_EQ(reader->text(4, 4), QLatin1String("1004"));
    }
    // Saved once by a spreadsheet program, they hold their results.
    for (const char* file : {"formula-libreoffice.xlsx", "formula-libreoffice.xls"})
        EXPECT_EQ(openSheet(sheetFixture(QString::fromUtf8(file)))->text(3, 4),
                  QLatin1String("1003"))
            << file;
}

// Both files start with a hidden sheet. The reader still takes the first sheet and reports that a
// hidden one sits beside visible ones.
TEST(SheetReaders, HiddenFirstSheetAndMergedCompanyCells) {
    for (const char* file : {"hidden-openpyxl.xlsx", "hidden-libreoffice.xls"}) {
        SCOPED_TRACE(file);
        auto reader = openSheet(sheetFixture(QString::fromUtf8(file)));
        EXPECT_EQ(reader->sheetName(), QString::fromUtf8("旧名单"));
        EXPECT_TRUE(reader->hiddenBesideVisible());
        EXPECT_EQ(reader->text(1, 3), QString::fromUtf8("旧员工"));
    }
    // A merged cell keeps its value in its first cell only.
    for (const char* file : {"merged-openpyxl.xlsx", "merged-libreoffice.xls"}) {
        SCOPED_TRACE(file);
        auto reader = openSheet(sheetFixture(QString::fromUtf8(file)));
        EXPECT_EQ(reader->text(3, 1), QString::fromUtf8("分厂"));
        EXPECT_EQ(reader->text(4, 1), QString());
        EXPECT_EQ(reader->nextRowWithData(3), 4);
        EXPECT_EQ(reader->nextRowWithData(5), 6);
        EXPECT_EQ(reader->nextRowWithData(6), 0);
    }
}

// Builds an old workbook record by record with biffRecord and wraps it with test::compoundFile.
// u16 and u32 write little-endian. label encodes its text through TextCodec, and cell lays out
// row, column and format index.
TEST(SheetReaders, Excel95WorkbookInTheChineseCodePage) {
    using test::biffRecord;
    const auto u16 = [](quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    const auto u32 = [&](quint32 v) { return u16(quint16(v)) + u16(quint16(v >> 16)); };
    const auto label = [&](quint16 row, quint16 column, const QString& text) {
        const QByteArray gbk = TextCodec::encode(text);
        return biffRecord(0x0204, u16(row) + u16(column) + u16(0) + u16(quint16(gbk.size())) + gbk);
    };
    const auto cell = [&](quint16 row, quint16 column, quint16 xf) {
        return u16(row) + u16(column) + u16(xf);
    };
    // The eight bytes of the double are copied in the host's byte order.
    double serial = 45356; // 2024-03-05
    QByteArray number(reinterpret_cast<const char*>(&serial), 8);
    // The expectations show that the record carrying (1001 << 2) | 2 reads as 1001 in column 4,
    // and the one carrying (1250 << 2) | 3 reads as 12.5 in row 2. cell(0, 4, 1) points at the
    // second format record, the one ending in 14, and reads as a date.
    QByteArray sheet = biffRecord(0x0809, u16(0x0500) + u16(0x0010) + QByteArray(4, '\0')) +
                       label(0, 0, QStringLiteral("总厂")) + label(0, 2, QStringLiteral("张三")) +
                       biffRecord(0x027E, cell(0, 3, 0) + u32((1001u << 2) | 2)) +
                       biffRecord(0x0203, cell(0, 4, 1) + number) +
                       biffRecord(0x027E, cell(1, 0, 0) + u32((1250u << 2) | 3)) +
                       biffRecord(0x000A, QByteArray());
    QByteArray globals = biffRecord(0x0809, u16(0x0500) + u16(0x0005) + QByteArray(4, '\0')) +
                         biffRecord(0x0042, u16(936)) + biffRecord(0x00E0, u16(0) + u16(0)) +
                         biffRecord(0x00E0, u16(0) + u16(14));
    const QByteArray name = TextCodec::encode(QStringLiteral("员工"));
    // biffRecord adds a four-byte header, as the four-byte size of the empty end record shows. The
    // sheet entry then holds a four-byte offset, two more bytes, a length byte and the name.
    const qsizetype boundSheetSize = 4 + 6 + 1 + name.size();
    const qsizetype eofSize = 4;
    // The offset equals globals' size once this entry and the end record are appended, which is
    // exactly where sheet begins in globals + sheet.
    globals += biffRecord(0x0085, u32(quint32(globals.size() + boundSheetSize + eofSize)) + u16(0) +
                                      char(name.size()) + name) +
               biffRecord(0x000A, QByteArray());
    QTemporaryDir dir;
    auto reader = openSheet(
        writeBytes(dir, QStringLiteral("old.xls"), test::compoundFile("Book", globals + sheet)));
    EXPECT_EQ(reader->format(), QLatin1String("xls"));
    EXPECT_EQ(textOf(*reader, 1, 1), QStringLiteral("总厂"));
    EXPECT_EQ(textOf(*reader, 1, 3), QStringLiteral("张三"));
    EXPECT_EQ(textOf(*reader, 1, 4), QStringLiteral("1001"));
    EXPECT_EQ(textOf(*reader, 1, 5), QStringLiteral("2024-03-05"));
    EXPECT_EQ(textOf(*reader, 2, 1), QStringLiteral("12.5"));
    EXPECT_EQ(textOf(*reader, 3, 1), QString());

    // The same workbook marked as protected by a password is refused.
    const QByteArray locked =
        globals.left(4 + 8) + biffRecord(0x002F, QByteArray(4, '\0')) + globals.mid(12);
    EXPECT_TRUE(failureOf(writeBytes(dir, QStringLiteral("locked.xls"),
                                     test::compoundFile("Book", locked + sheet)))
                    .contains(QStringLiteral("密码")));
}

// Each of the 800 rows has a distinct text in column 1, a text in column 3 that alternates between
// Chinese and Latin by row, and a number. That gives enough strings for the table to run past one
// record. ASSERT stops at the first wrong cell instead of reporting hundreds.
TEST(SheetReaders, SharedStringsRunningOnInContinuationRecords) {
    for (const char* file : {"many-strings.xls", "many-strings-lo.xls"}) {
        SCOPED_TRACE(file);
        auto reader = openSheet(sheetFixture(QString::fromUtf8(file)));
        for (int i = 0; i < 800; ++i) {
            ASSERT_EQ(textOf(*reader, i + 1, 1), QStringLiteral("第%1分厂").arg(i));
            ASSERT_EQ(textOf(*reader, i + 1, 3), i % 2 ? QStringLiteral("员工%1号").arg(i)
                                                       : QStringLiteral("Employee %1").arg(i));
            ASSERT_EQ(textOf(*reader, i + 1, 4), QString::number(100000 + i));
        }
        EXPECT_EQ(textOf(*reader, 801, 1), QString());
    }
}

// Each text file is checked for the encoding and separator the reader chose, and for cells holding
// separators, doubled quotes and line breaks.
TEST(SheetReaders, TextFilesAndWebPagesKeepWhatIsWritten) {
    const struct {
        const char* file;
        TextEncoding encoding;
        QChar separator;
        std::vector<Expect> cells;
    } cases[] = {
        {"gbk-comma.csv",
         TextEncoding::Gb18030,
         u',',
         {{1, 3, "张三"},
          {2, 2, "财务部, 二科"},
          {2, 3, "李\"四\""},
          {3, 2, "人事\n部"},
          {3, 4, "042"},
          {4, 1, ""}}},
        {"utf8-bom-tab.txt", TextEncoding::Utf8Bom, u'\t', {{1, 1, "总厂"}, {2, 3, "李四,小"}}},
        {"utf8-tab.txt", TextEncoding::Utf8, u'\t', {{1, 4, "1001"}, {2, 3, "李四,小"}}},
        {"utf16-tab.txt", TextEncoding::Utf16LE, u'\t', {{2, 3, "李四,小"}, {3, 1, ""}}},
        {"gbk-semicolon.txt", TextEncoding::Gb18030, u';', {{2, 3, "李四"}, {2, 4, "1002"}}},
        // Leading zeros kept as ="…" formulas, quoted or not; another formula
        // stays as written.
        {"equals-quoted.csv",
         TextEncoding::Gb18030,
         u',',
         {{1, 4, "000123"}, {2, 2, "财务部"}, {2, 4, "000456"}, {3, 4, "=A1+1"}}},
        // A first line naming the separator is no employee.
        {"sep-line.csv",
         TextEncoding::Gb18030,
         u';',
         {{1, 1, "总厂"}, {1, 2, "研发部,一科"}, {2, 4, "1002"}, {3, 1, ""}}},
        {"sep-tab.txt", TextEncoding::Utf8Bom, u'\t', {{1, 2, "研发部;一科"}, {1, 4, "1001"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto reader = openSheet(sheetFixture(QString::fromUtf8(c.file)));
        // The reader is cast to TextSheetReader to reach encoding() and separator(), which the
        // base type does not offer.
        auto* text = dynamic_cast<TextSheetReader*>(reader.get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->encoding(), c.encoding);
        EXPECT_EQ(text->separator(), c.separator);
        for (const Expect& e : c.cells)
            EXPECT_EQ(textOf(*reader, e.row, e.column), QString::fromUtf8(e.text))
                << "row " << e.row << " column " << e.column;
    }

    // The page saved under .xls is detected as HTML. Cells keep an inner line break, and rows
    // without a first cell read empty there.
    auto page = openSheet(sheetFixture(QStringLiteral("html-table.xls")));
    EXPECT_EQ(page->format(), QLatin1String("html"));
    const std::vector<Expect> pageCells = {
        {1, 1, "工厂"},   {2, 3, "张 三"},  {2, 4, "042"},  {3, 1, "分厂 & 财务部"},
        {3, 2, ""},       {3, 3, "李\n四"}, {4, 3, "赵六"}, {5, 1, ""},
        {5, 2, "销售部"}, {5, 3, "钱七"},   {6, 1, ""}};
    for (const Expect& e : pageCells)
        EXPECT_EQ(textOf(*page, e.row, e.column), QString::fromUtf8(e.text))
            << "row " << e.row << " column " << e.column;
}

// Cell placement follows ss:MergeAcross and ss:Index. The merge leaves row 1's third cell empty
// and moves 1001 to column 4. Row 2's first cell starts at column 2, and Row Index 4 leaves row 3
// empty. Bold runs join into one text and the comment is dropped. A DateTime on 1899-12-31 reads
// as a time alone, and style z pads 42 to six digits. The second worksheet is never read.
TEST(SheetReaders, Excel2003XmlSavedAsXls) {
    QTemporaryDir dir;
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
        " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<Styles><Style ss:ID=\"d\"><NumberFormat ss:Format=\"Short Date\"/></Style>"
        "<Style ss:ID=\"z\"><NumberFormat ss:Format=\"000000\"/></Style></Styles>\n"
        "<Worksheet ss:Name=\"员工\"><Table>\n"
        "<Row><Cell><Data ss:Type=\"String\">总厂</Data></Cell><Cell ss:MergeAcross=\"1\">"
        "<Data ss:Type=\"String\">研发部</Data></Cell><Cell><Data ss:Type=\"Number\">1001</Data>"
        "</Cell></Row>\n"
        "<Row><Cell ss:Index=\"2\"><Data ss:Type=\"Number\">12.5</Data></Cell>"
        "<Cell ss:StyleID=\"d\"><Data ss:Type=\"DateTime\">2024-03-05T00:00:00.000</Data></Cell>"
        "<Cell><Data ss:Type=\"Boolean\">1</Data></Cell><Cell><Data ss:Type=\"Error\">#N/A</Data>"
        "</Cell></Row>\n"
        "<Row ss:Index=\"4\"><Cell><Data ss:Type=\"String\" "
        "xmlns=\"http://www.w3.org/TR/REC-html40\">"
        "<B>钱</B>七</Data><Comment><Data>批注</Data></Comment></Cell>"
        "<Cell><Data ss:Type=\"DateTime\">1899-12-31T08:30:00.000</Data></Cell>"
        "<Cell ss:StyleID=\"z\"><Data ss:Type=\"Number\">42</Data></Cell></Row>\n"
        "</Table></Worksheet><Worksheet ss:Name=\"其他\"><Table><Row><Cell><Data "
        "ss:Type=\"String\">不读</Data></Cell></Row></Table></Worksheet></Workbook>\n";
    auto reader = openSheet(writeBytes(dir, QStringLiteral("export.xls"), xml));
    EXPECT_EQ(reader->format(), QLatin1String("xml"));
    const std::vector<Expect> cells = {
        {1, 1, "总厂"},     {1, 2, "研发部"},     {1, 3, ""},     {1, 4, "1001"}, {2, 1, ""},
        {2, 2, "12.5"},     {2, 3, "2024-03-05"}, {2, 4, "TRUE"}, {3, 1, ""},     {4, 1, "钱七"},
        {4, 2, "08:30:00"}, {4, 3, "000042"},     {5, 1, ""}};
    for (const Expect& e : cells)
        EXPECT_EQ(textOf(*reader, e.row, e.column), QString::fromUtf8(e.text))
            << "row " << e.row << " column " << e.column;
    EXPECT_EQ(reader->cell(2, 5).kind, Cell::Kind::Error);
    // Turning Row Index 4 into 1 sends a row back to a position already used, which is refused as
    // invalid position 1.
    EXPECT_TRUE(failureOf(writeBytes(dir, QStringLiteral("bad.xls"),
                                     QByteArray(xml).replace("ss:Index=\"4\"", "ss:Index=\"1\"")))
                    .contains(QString::fromUtf8("位置 1 无效")));
}

// shareRead reports how much of the file the reads have passed: near 0 after opening, about half
// after the middle row, and close to 1 after the last row.
TEST(SheetReaders, ShareReadFollowsTheRowsRead) {
    // The same rows in a file read as a stream (text, workbook) and in one
    // held whole (Excel 2003 XML): halfway through the rows is about
    // halfway through the file.
    constexpr int kRows = 40000;
    QByteArray csv;
    QByteArray sheetData;
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Workbook "
                     "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                     "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table>";
    // Each of the 40000 rows goes into all three files, as a CJK text cell followed by its number.
    for (int i = 1; i <= kRows; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "厂" + n + ",部门,姓名" + n + "," + n + "\n";
        sheetData +=
            "<row><c t=\"inlineStr\"><is><t>厂" + n + "</t></is></c><c><v>" + n + "</v></c></row>";
        xml += "<Row><Cell><Data ss:Type=\"String\">厂" + n +
               "</Data></Cell><Cell><Data ss:Type=\"Number\">" + n + "</Data></Cell></Row>";
    }
    xml += "</Table></Worksheet></Workbook>";
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("rows.xlsx"));
    writeZip(xlsx, xlsxParts(sheetData));
    for (const QString& path : {writeBytes(dir, QStringLiteral("rows.csv"), csv), xlsx,
                                writeBytes(dir, QStringLiteral("rows.xml"), xml)}) {
        SCOPED_TRACE(path.toStdString());
        auto reader = openSheet(path);
        EXPECT_LT(reader->shareRead(), 0.1);
        EXPECT_EQ(textOf(*reader, kRows / 2, 1), QStringLiteral("厂%1").arg(kRows / 2));
        EXPECT_GT(reader->shareRead(), 0.35);
        EXPECT_LT(reader->shareRead(), 0.65);
        EXPECT_EQ(textOf(*reader, kRows, 1), QStringLiteral("厂%1").arg(kRows));
        EXPECT_GT(reader->shareRead(), 0.95);
        EXPECT_LE(reader->shareRead(), 1.0);
    }
}

// The reader is built directly on a file named t, so the suffix argument alone gives it an
// extension. Each row is checked one column past its last field, where QStringList::value returns
// an empty string.
TEST(SheetReaders, SeparatorAndQuotesAsExcelSplitsThem) {
    const struct {
        QByteArray bytes;
        const char* suffix;
        QChar separator;
        std::vector<QStringList> rows;
    } cases[] = {
        // Commas inside names do not make a tab file comma-separated.
        {"A\tB, x\tC\nD\tE, y\tF\n", "txt", u'\t', {{"A", "B, x", "C"}, {"D", "E, y", "F"}}},
        {"a;b;c\r\nd;e;f", "csv", u';', {{"a", "b", "c"}, {"d", "e", "f"}}},
        // Tab and comma split alike: the extension decides.
        {"a\tb,c\n", "txt", u'\t', {{"a", "b,c"}}},
        {"a\tb,c\n", "csv", u',', {{"a\tb", "c"}}},
        // Quotes: doubled inside, text after the closing quote, a quote
        // inside an unquoted field, CR alone ending a line.
        {"\"a\"\"b\",\"c\"d,e\"f\rg,,h", "csv", u',', {{"a\"b", "cd", "e\"f"}, {"g", "", "h"}}},
        // A quote left open runs to the end of the file.
        {"a,\"b\nc,d", "csv", u',', {{"a", "b\nc,d"}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        TextSheetReader reader(writeBytes(dir, QStringLiteral("t"), c.bytes),
                               QString::fromLatin1(c.suffix));
        EXPECT_EQ(reader.separator(), c.separator);
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (int col = 0; col <= int(c.rows[r].size()); ++col)
                EXPECT_EQ(textOf(reader, int(r) + 1, col + 1), c.rows[r].value(col));
        // There is no data after the last row, and the first row with data after row 0 is row 1.
        EXPECT_EQ(reader.nextRowWithData(int(c.rows.size())), 0);
        EXPECT_EQ(reader.nextRowWithData(0), 1);
    }
    // Encodings without a mark: UTF-8 when valid, else GBK; UTF-16 by its
    // zero bytes.
    const QString name = QString::fromUtf8("张三");
    // Without a byte order mark, valid UTF-8 is taken as UTF-8 and other bytes as GBK. The UTF-16
    // case is five char16_t units, ten bytes, with no mark, and is recognised by the zero bytes
    // its ASCII letters carry.
    EXPECT_EQ(decodeText(name.toUtf8(), QString()).text, name);
    EXPECT_EQ(decodeText(QByteArray("\xd5\xc5\xc8\xfd"), QString()).text, name);
    const QByteArray utf16(reinterpret_cast<const char*>(u"ab\t\u5f20\n"), 10);
    const DecodedText wide = decodeText(utf16, QString());
    EXPECT_EQ(wide.encoding, TextEncoding::Utf16LE);
    EXPECT_EQ(wide.text, QString::fromUtf8("ab\t张\n"));
}

TEST(SheetReaders, CellToText) {
    const QString comma = QStringLiteral(",");
    const struct {
        Cell cell;
        const char* text;
    } cases[] = {
        {Cell(), ""},
        {Cell::ofText(QStringLiteral("  042 ")), "  042 "},
        {Cell::ofNumber(1001), "1001"},
        {Cell::ofNumber(-42), "-42"},
        {Cell::ofNumber(12.5), "12,5"},
        {Cell::ofNumber(-12.5), "-12,5"},
        {Cell::ofNumber(-0.0), "0"},
        {Cell::ofNumber(0.1 + 0.2), "0,3"},
        {Cell::ofNumber(123456789012345), "123456789012345"},
        {Cell::ofNumber(1e15), "1E+15"},
        {Cell::ofNumber(0.0001), "0,0001"},
        {Cell::ofNumber(0.00001), "1E-05"},
        {Cell::ofNumber(1.5e20), "1,5E+20"},
        {Cell::ofCurrency(1234.56789), "1234,5679"},
        {Cell::ofBoolean(true), "TRUE"},
        {Cell::ofBoolean(false), "FALSE"},
        {Cell::ofDate(QDate(2024, 3, 5), QTime()), "2024-03-05"},
        {Cell::ofDate(QDate(2024, 3, 5), QTime(0, 0)), "2024-03-05"},
        {Cell::ofDate(QDate(2024, 3, 5), QTime(7, 8, 9)), "2024-03-05 07:08:09"},
        {Cell::ofDate(QDate(), QTime(23, 59, 0)), "23:59:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellText(c.cell, comma), QString::fromUtf8(c.text)) << c.text;
    // An error value cannot become text, so cellText throws.
    EXPECT_THROW(cellText(Cell::ofError(QStringLiteral("#REF!")), comma), FileError);
}

// Quoted text, colours and section separators do not make a date; codes with date or time parts,
// including locale prefixes and elapsed hours, do. A currency sign, bare, quoted or in a [$…]
// prefix, makes money. Yet the quoted dollar in the second section of the last code leaves it
// plain.
TEST(SheetReaders, NumberFormatsTellDatesAndMoney) {
    const struct {
        const char* code;
        NumberStyle style;
    } cases[] = {
        {"General", NumberStyle::Plain},
        {"0.00", NumberStyle::Plain},
        {"0.00E+00", NumberStyle::Plain},
        {"#,##0 \"mm\"", NumberStyle::Plain},
        {"[Red]0.00;[Blue]-0.00", NumberStyle::Plain},
        {"yyyy/m/d", NumberStyle::Date},
        {"[$-804]yyyy\"年\"m\"月\"d\"日\"", NumberStyle::Date},
        {"[h]:mm", NumberStyle::Date},
        {"h:mm AM/PM", NumberStyle::Date},
        {"¥#,##0.00", NumberStyle::Currency},
        {"\"¥\"#,##0", NumberStyle::Currency},
        {"[$€-407]#,##0.00", NumberStyle::Currency},
        {"0.00;\"$\"0.00", NumberStyle::Plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyNumberFormat(QString::fromUtf8(c.code)), c.style) << c.code;
    // Built-in format ids map to styles without any code text. These checks cover 14, 31 and 58 as
    // dates, 7 as currency, and 0 and 49 as plain.
    EXPECT_EQ(builtInNumberStyle(0), NumberStyle::Plain);
    EXPECT_EQ(builtInNumberStyle(14), NumberStyle::Date);
    EXPECT_EQ(builtInNumberStyle(31), NumberStyle::Date); // yyyy"年"m"月"d"日"
    EXPECT_EQ(builtInNumberStyle(58), NumberStyle::Date);
    EXPECT_EQ(builtInNumberStyle(7), NumberStyle::Currency);
    EXPECT_EQ(builtInNumberStyle(49), NumberStyle::Plain);
}

// The chart sheet comes first in the workbook, so the reader must pass over it and take the
// worksheet after it. libxlsxwriter counts rows and columns from 0 while the reader counts from 1,
// so (0, 0) is read back as (1, 1).
TEST(SheetReaders, XlsxFromLibxlsxwriter) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("writer.xlsx"));
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    // A chart sheet first: the first worksheet is the one after it.
    lxw_chartsheet* charts = workbook_add_chartsheet(workbook, "图表");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "员工");
    lxw_chart* chart = workbook_add_chart(workbook, LXW_CHART_COLUMN);
    chart_add_series(chart, nullptr, "=员工!$B$1:$B$1");
    chartsheet_set_chart(charts, chart);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\" hh:mm");
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, "[$¥-804]#,##0.00");
    lxw_datetime when = {2024, 3, 5, 13, 45, 7};
    worksheet_write_string(sheet, 0, 0, "总厂", nullptr);
    worksheet_write_number(sheet, 0, 1, 1001, nullptr);
    worksheet_write_datetime(sheet, 0, 2, &when, date);
    worksheet_write_number(sheet, 0, 3, 99.5, money);
    worksheet_write_boolean(sheet, 0, 4, 0, nullptr);
    worksheet_write_string(sheet, 2, 0, "第三行", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    auto reader = openSheet(path);
    EXPECT_EQ(textOf(*reader, 1, 1), QStringLiteral("总厂"));
    EXPECT_EQ(textOf(*reader, 1, 2), QStringLiteral("1001"));
    // The custom Chinese date-time format reads as a full date-time. The yen format gives kind
    // Currency and the text 99.5. Row 2 was never written and reads empty.
    EXPECT_EQ(textOf(*reader, 1, 3), QStringLiteral("2024-03-05 13:45:07"));
    EXPECT_EQ(reader->cell(1, 4).kind, Cell::Kind::Currency);
    EXPECT_EQ(textOf(*reader, 1, 4), QStringLiteral("99.5"));
    EXPECT_EQ(textOf(*reader, 1, 5), QStringLiteral("FALSE"));
    EXPECT_EQ(textOf(*reader, 2, 1), QString());
    EXPECT_EQ(textOf(*reader, 3, 1), QStringLiteral("第三行"));
}

// xlsxParts takes the sheet data, the shared strings and the styles, in that order. Cells without
// r continue from the one before: row 1 has A1, B1 and an explicit D1, and row 3 runs from A3 to
// G3. Style 1 is custom format 164, style 2 built-in 20 and style 3 built-in 8. So 45356.5 reads
// with its noon time, 0.25 as 06:00:00, and -5 as Currency.
TEST(SheetReaders, XlsxCellsOfEveryKind) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kinds.xlsx"));
    // Rows and cells without positions follow the one before; shared
    // strings in runs with phonetic guides; inline strings; escapes;
    // serial days in both date styles.
    writeZip(
        path,
        xlsxParts("<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>内</t><t>联</t></is>"
                  "</c><c r=\"D1\" t=\"str\"><v>a_x000D_b</v></c></row>"
                  "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45356.5</v></c>"
                  "<c s=\"2\"><v>0.25</v></c><c s=\"1\"><v>45356</v></c>"
                  "<c s=\"3\"><v>-5</v></c><c t=\"d\"><v>2024-03-05T10:00:00</v></c>"
                  "<c t=\"b\"><v>1</v></c><c><f>X</f></c></row>",
                  "<si><r><t>张</t></r><r><t xml:space=\"preserve\">三 </t></r>"
                  "<rPh><t>ZHANG</t></rPh></si>",
                  "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm\"/></numFmts>"
                  "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"20\"/>"
                  "<xf numFmtId=\"8\"/></cellXfs>"));
    // Shared-string runs are joined, the phonetic run is dropped and the preserved trailing blank
    // is kept. _x000D_ becomes a carriage return, and the missing row 2 reads empty.
    auto reader = openSheet(path);
    const std::vector<std::pair<std::pair<int, int>, const char*>> cells = {
        {{1, 1}, "张三 "},
        {{1, 2}, "内联"},
        {{1, 4}, "a\rb"},
        {{2, 1}, ""},
        {{3, 1}, "2024-03-05 12:00:00"},
        {{3, 2}, "06:00:00"},
        {{3, 3}, "2024-03-05"},
        {{3, 4}, "-5"},
        {{3, 5}, "2024-03-05 10:00:00"},
        {{3, 6}, "TRUE"}};
    for (const auto& [at, text] : cells)
        EXPECT_EQ(textOf(*reader, at.first, at.second), QString::fromUtf8(text))
            << at.first << "," << at.second;
    EXPECT_EQ(reader->cell(3, 4).kind, Cell::Kind::Currency);
    EXPECT_EQ(reader->cell(3, 7).kind, Cell::Kind::Uncalculated);
}

// Each case must fail with a message naming the file and giving the cause in Chinese. The causes
// are: missing, empty, cut short, damaged inside, password protected, no workbook in the zip, no
// table in the page, binary content, or bad text on a given line.
TEST(SheetReaders, FailedOpensNameTheFileAndTheCause) {
    QTemporaryDir dir;
    QFile xlsx(sheetFixture(QStringLiteral("openpyxl.xlsx")));
    QFile xls(sheetFixture(QStringLiteral("xlwt.xls")));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly) && xls.open(QIODevice::ReadOnly));
    const QByteArray xlsxBytes = xlsx.readAll();
    const QByteArray xlsBytes = xls.readAll();

    const QByteArray badGbk = QByteArray("a,b\r\nc,\xd5\xc5\xff\x80\r\n");
    // Leading bytes, 504 zero bytes and the name EncryptedPackage in UTF-16 make up this file,
    // which must be reported as password protected.
    const QByteArray encrypted = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                 QByteArray(504, '\0') +
                                 QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    // A zip holding only content.xml has no workbook part.
    const std::map<QString, QByteArray> odt = {{QStringLiteral("content.xml"), "<x/>"}};
    writeZip(dir.filePath(QStringLiteral("other.xlsx")), odt);

    const struct {
        QString path;
        const char* cause;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.xls")), "找不到"},
        {writeBytes(dir, QStringLiteral("empty.csv"), QByteArray()), "是空的"},
        {writeBytes(dir, QStringLiteral("cut.xlsx"), xlsxBytes.left(xlsxBytes.size() / 2)),
         "已损坏"},
        {writeBytes(dir, QStringLiteral("cut.xls"), xlsBytes.left(1500)), "已损坏"},
        // A string longer than its record, found by fuzzing.
        {sheetFixture(QStringLiteral("overlong-string.xls")), "已损坏"},
        // A date cell holding NaN, found by fuzzing.
        {sheetFixture(QStringLiteral("nan-date.xls")), "已损坏"},
        {writeBytes(dir, QStringLiteral("locked.xlsx"), encrypted), "密码"},
        {dir.filePath(QStringLiteral("other.xlsx")), "没有 Excel 工作簿"},
        {writeBytes(dir, QStringLiteral("page.xls"), "<html><body><p>x</p></body></html>"),
         "没有表格"},
        {writeBytes(dir, QStringLiteral("binary.txt"),
                    QByteArray("ab\0\x01\x02"
                               "cd\0\0\x07",
                               10)),
         "二进制"},
        {writeBytes(dir, QStringLiteral("badgbk.csv"), badGbk), "第 2 行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString message = failureOf(c.path);
        EXPECT_TRUE(message.contains(QFileInfo(c.path).fileName())) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.cause))) << message.toStdString();
    }
}

TEST(SheetReaders, HostileFilesEndInAnErrorOrABoundedRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.xlsx"));
    // Each call writes an xlsx with one shared string and expects the cause in the text that
    // failureOf returns. The causes are: a row number too large or repeated, a column past any
    // worksheet, a shared string index past the one string, a number beyond double range, and an
    // unclosed cell element.
    const auto refused = [&](const QByteArray& sheetData, const char* cause) {
        writeZip(path, xlsxParts(sheetData, "<si><t>x</t></si>"));
        const QString message = failureOf(path);
        EXPECT_TRUE(message.contains(QString::fromUtf8(cause))) << message.toStdString();
    };
    refused("<row r=\"2000000000\"><c><v>1</v></c></row>", "行号");
    refused("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1\"/>", "行号");
    refused("<row><c r=\"ZZZZ1\"><v>1</v></c></row>", "单元格位置");
    refused("<row><c t=\"s\"><v>7</v></c></row>", "无效");
    refused("<row><c><v>1e999</v></c></row>", "无效");
    refused("<row><c><v>1</v></row>", "已损坏");

    // A million columns in one row: read and refused past Excel's last one.
    QByteArray wide = "<row>";
    // 20000 cells run past XFD, the 16384th column, so the failure names the cell position.
    for (int c = 0; c < 20000; ++c)
        wide += "<c><v>1</v></c>";
    refused(wide + "</row>", "单元格位置");

    // Deep nesting inside a row is skipped, in bounded time.
    const QByteArray deep =
        QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000);
    // 100000 nested elements sit inside row 1 after its cell. The reader must skip them and still
    // find row 2.
    writeZip(path, xlsxParts("<row><c t=\"inlineStr\"><is><t>a</t></is></c>" + deep +
                             "</row><row><c><v>2</v></c></row>"));
    QElapsedTimer timer;
    timer.start();
    {
        // Closed before the file is written again, which Windows refuses
        // while a reader holds it open.
        auto deepReader = openSheet(path);
        EXPECT_EQ(textOf(*deepReader, 1, 1), QLatin1String("a"));
        EXPECT_EQ(textOf(*deepReader, 2, 1), QLatin1String("2"));
    }
    // The time covers opening the file and both reads.
    EXPECT_LT(timer.elapsed(), 10000);

    // A part that claims to unpack to gigabytes is refused before reading.
    writeZip(path, xlsxParts("<row><c><v>1</v></c></row>"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray zip = file.readAll();
    const QByteArray sheetName = "xl/worksheets/sheet1.xml";
    // In each ZIP central-directory entry the name starts 46 bytes in and the unpacked size sits
    // 24 bytes in. For the sheet's entry that size becomes 0xF0000000, about 4 GB, written
    // little-endian. The file is rewritten in place at the same length.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        if (zip.mid(at + 46, sheetName.size()) == sheetName)
            zip.replace(at + 24, 4, QByteArray("\x00\x00\x00\xF0", 4));
    file.seek(0);
    file.write(zip);
    file.close();
    EXPECT_TRUE(failureOf(path).contains(QString::fromUtf8("太大")));

    // A bomb of blanks, a zip that says its sheet is 100 bytes while it
    // unpacks to some 340 times its packed 49 KB, and shared strings whose
    // headers claim 2 GB packed while the file holds 27 KB: more than any
    // worksheet, refused on opening, in seconds.
    const struct {
        const char* file;
        const char* cause;
    } bombs[] = {{"zip-bomb.xlsx", "sheet1.xml 解压后太大"},
                 {"lying-zip.xlsx", "sheet1.xml 解压后太大"},
                 {"lying-packed-size.xlsx", "sharedStrings.xml 解压后太大"}};
    // Each fixture must be refused while opening, with the part named, within ten seconds.
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.file);
        timer.restart();
        QString message;
        try {
            openSheet(sheetFixture(QString::fromUtf8(bomb.file)));
        } catch (const FileError& e) {
            message = e.text();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(bomb.cause))) << message.toStdString();
        EXPECT_LT(timer.elapsed(), 10000);
    }
    // More shared strings than the sheet has room to use.
    writeZip(path, xlsxParts("<row><c t=\"s\"><v>0</v></c></row>",
                             QByteArray("<si><t>x</t></si>").repeated(1000)));
    EXPECT_TRUE(failureOf(path).contains(QStringLiteral("共享字符串比所有工作表")))
        << failureOf(path).toStdString();
    // Strings a larger second worksheet uses are no reason to refuse.
    auto twoSheets = xlsxParts("<row><c t=\"s\"><v>0</v></c></row>",
                               QByteArray("<si><t>x</t></si>").repeated(1000));
    twoSheets[QStringLiteral("xl/worksheets/sheet2.xml")] =
        QByteArray("<row><c t=\"s\"><v>999</v></c></row>").repeated(1000);
    writeZip(path, twoSheets);
    EXPECT_EQ(failureOf(path), QString());

    // Rows of 16,380 cells of one 32,767-character shared string: with the
    // four columns wanted, the text of the others is never built, yet a row
    // with values only beyond them still holds data.
    {
        // readColumnsUpTo(4) keeps only columns A to D, so column 5 reads Empty and no row after
        // 20 holds data. Without the limit, column 16380 is read and capped at kMaxCellChars.
        timer.restart();
        auto columnsAD = openSheet(sheetFixture(QStringLiteral("wide-shared-strings.xlsx")));
        columnsAD->readColumnsUpTo(4);
        for (int row = 1; row <= 20; ++row) {
            ASSERT_EQ(columnsAD->text(row, 1), QLatin1String("A"));
            ASSERT_EQ(columnsAD->text(row, 4), QLatin1String("1"));
            ASSERT_EQ(columnsAD->cell(row, 5).kind, Cell::Kind::Empty);
        }
        EXPECT_EQ(columnsAD->nextRowWithData(20), 0);
        EXPECT_LT(timer.elapsed(), 10000);
        auto all = openSheet(sheetFixture(QStringLiteral("wide-shared-strings.xlsx")));
        EXPECT_EQ(all->text(1, 16380).size(), kMaxCellChars);
    }
    // Row 3's only cell past column D is shared string 1, which is empty, and row 4's is string 0,
    // "a". With columns limited to four, row 3 is skipped and row 4 still counts as data.
    writeZip(path, xlsxParts("<row><c t=\"s\"><v>0</v></c></row><row r=\"3\"><c r=\"E3\" "
                             "t=\"s\"><v>1</v></c></row><row r=\"4\"><c r=\"F4\" t=\"s\">"
                             "<v>0</v></c></row>",
                             "<si><t>a</t></si><si><t></t></si>"));
    {
        auto narrow = openSheet(path);
        narrow->readColumnsUpTo(4);
        EXPECT_EQ(narrow->nextRowWithData(1), 4);
    }
    // A run of text longer than a cell, in a part of an ordinary size: the
    // XML reader is stopped where it stands, before holding it.
    refused("<row><c><v>1</v></c></row><row r=\"2\"><c r=\"A2\"/><c r=\"C2\" "
            "t=\"inlineStr\"><is><t>" +
                QByteArray(300000, 'x') + "</t></is></c></row>",
            "第 2 行第 3 列（C2）的内容超过 32767");

    // Text: a cell longer than any worksheet cell, a line of a million
    // fields; each named by its row and column.
    const QByteArray longCell = "a,b,c\nd,e," + QByteArray(40000, 'x') + "\n";
    EXPECT_TRUE(failureOf(writeBytes(dir, QStringLiteral("cell.csv"), longCell))
                    .contains(QStringLiteral("第 2 行第 3 列（C2）的内容超过 32767")));
    // A quote left open carries the second field of row 1 past the cell limit.
    const QByteArray quoteLeftOpen = "a,\"" + QByteArray(40000, 'x');
    EXPECT_TRUE(failureOf(writeBytes(dir, QStringLiteral("open.csv"), quoteLeftOpen))
                    .contains(QStringLiteral("第 1 行第 2 列")));
    // "1," repeated 1 << 20 times is one line of 2097152 characters, over the 1048576-character
    // line limit.
    const QByteArray fields = QByteArray("1,").repeated(1 << 20);
    timer.restart();
    const QString line = failureOf(writeBytes(dir, QStringLiteral("line.csv"), fields));
    // Refused by its length alone: the column it reached is past XFD, the
    // last one a worksheet has, and would name no cell.
    EXPECT_TRUE(line.contains(QStringLiteral("第 1 行超过 1048576 个字符"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("列"))) << line.toStdString();
    EXPECT_LT(timer.elapsed(), 10000);

    // Entities that expand a millionfold: refused in Chinese, the parser's
    // own words on a line of their own.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n";
    const QByteArray xmlBomb =
        laughs + "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                 "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table>"
                 "<Row><Cell><Data ss:Type=\"String\">&d;&d;&d;&d;</Data></Cell></Row>"
                 "</Table></Worksheet></Workbook>";
    auto sheetBomb = xlsxParts("<row><c t=\"inlineStr\"><is><t>&d;&d;&d;&d;</t></is></c></row>");
    QByteArray& sheetXml = sheetBomb[QStringLiteral("xl/worksheets/sheet1.xml")];
    // The same DOCTYPE goes in front of the worksheet element of the sheet part, so the xlsx path
    // meets it too.
    sheetXml.insert(sheetXml.indexOf("<worksheet"), laughs.mid(laughs.indexOf("<!DOCTYPE")));
    writeZip(path, sheetBomb);
    for (const QString& bomb :
         {writeBytes(dir, QStringLiteral("laughs.xls"), xmlBomb), QString(path)}) {
        SCOPED_TRACE(bomb.toStdString());
        const QString message = failureOf(bomb);
        EXPECT_TRUE(message.contains(QStringLiteral("的 XML 格式不对"))) << message.toStdString();
        // section(u'\n', 1) takes everything after the first line. The parser's own message must
        // be there and must not repeat the Chinese sentence.
        const QString parser = message.section(u'\n', 1);
        EXPECT_FALSE(parser.isEmpty()) << message.toStdString();
        EXPECT_FALSE(parser.contains(QStringLiteral("XML 格式"))) << message.toStdString();
    }

    // Random bytes behind each kind of header: an error or empty cells.
    std::mt19937 random(7);
    const QByteArray heads[] = {QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
                                QByteArray("PK\x03\x04"), QByteArray("<table><tr><td>"),
                                QByteArray()};
    for (const QByteArray& head : heads) {
        for (int round = 0; round < 20; ++round) {
            QByteArray bytes = head;
            for (int i = 0; i < 4096; ++i)
                bytes += char(random());
            failureOf(writeBytes(dir, QStringLiteral("r.xls"), bytes));
        }
    }
}
