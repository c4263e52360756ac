/*
 * Opens an import file with the reader its content calls for, and builds the messages of the
 * FileErrors raised while reading. openSheet() first tests the leading bytes for a
 * compound-document or zip signature. It then decodes the head to tell Excel 2003 XML and web-page
 * tables from plain text, and reads only markup whole. SheetReader::text() turns a cell into its
 * import text, raising a FileError that names the cell for error values, formulas without results
 * and overlong text.
 */
#include "sheets/SheetReader.h"

#include "sheets/CellText.h"
#include "sheets/HtmlSheetReader.h"
#include "sheets/TextSheetReader.h"
#include "sheets/XlsSheetReader.h"
#include "sheets/XlsxSheetReader.h"
#include "sheets/XmlSpreadsheetReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tombolix::sheets {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Web pages and Excel 2003 XML are read whole; one this large is no
// employee list that was not also saved as a workbook or text file.
constexpr qint64 kMaxMarkupFileBytes = 32LL * 1024 * 1024;
// What tells a text file from markup.
constexpr qint64 kHeadBytes = 64 * 1024;

QString cellName(int row, int column) {
    return columnName(column) + QString::number(row);
}

} // namespace

// Column numbers are written in base 26 with no zero digit: 1 is A, 26 is Z, 27 is AA, and for 28
// the loop takes B from 27 % 26, then A from 27 / 26, giving "AB"; 0 or less gives an empty name.
QString columnName(int column) {
    QString name;
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

namespace failure {
FileError notFound(const QString& path) {
    return FileError(QStringLiteral("找不到文件“%1”。").arg(shown(path)));
}
FileError unreadable(const QString& path, const QString& detail) {
    return FileError(QStringLiteral("无法读取文件“%1”：%2").arg(shown(path), detail));
}
FileError empty(const QString& path) {
    return FileError(QStringLiteral("文件“%1”是空的，没有可以导入的内容。").arg(shown(path)));
}
FileError notASheet(const QString& path, const QString& detail) {
    return FileError(
        QStringLiteral("文件“%1”不是可以导入的表格或文本文件：%2").arg(shown(path), detail));
}
FileError damaged(const QString& path, const QString& detail) {
    return FileError(QStringLiteral("文件“%1”已损坏，无法读取：%2").arg(shown(path), detail));
}
FileError passwordProtected(const QString& path) {
    return FileError(
        QStringLiteral("文件“%1”设有密码保护，无法读取。请在 Excel 中取消密码并另存后再导入。")
            .arg(shown(path)));
}
FileError tooLarge(const QString& path, const QString& detail) {
    return FileError(QStringLiteral("文件“%1”太大，无法导入：%2").arg(shown(path), detail));
}
FileError cellTooLong(const QString& path, int row, int column) {
    return FileError(
        QStringLiteral("文件“%1”第 %2 行第 %3 列（%4）的内容超过 %5 个字符，比任何字段能存的都长，"
                       "无法导入。请检查这个文件是不是员工名单。")
            .arg(shown(path), QString::number(row), QString::number(column), cellName(row, column),
                 QString::number(kMaxCellChars)));
}
FileError lineTooLong(const QString& path, int row, int column) {
    // Past Excel's last column a name like "SWAH1" would point at no cell.
    if (column > kMaxColumns)
        return FileError(
            QStringLiteral("文件“%1”第 %2 行超过 %3 个字符，比任何一行员工资料都长，"
                           "无法导入。请检查这个文件是不是员工名单。")
                .arg(shown(path), QString::number(row), QString::number(kMaxLineChars)));
    return FileError(
        QStringLiteral(
            "文件“%1”第 %2 行读到第 %3 列（%4）已超过 %5 个字符，比任何一行员工资料都长，"
            "无法导入。请检查这个文件是不是员工名单。")
            .arg(shown(path), QString::number(row), QString::number(column), cellName(row, column),
                 QString::number(kMaxLineChars)));
}
FileError badXml(const QString& path, const QString& part, qint64 line, const QString& parser) {
    // The location names the part when one is given, and otherwise only the line.
    const QString where = part.isEmpty() ? QStringLiteral("第 %1 行").arg(line)
                                         : QStringLiteral("%1 第 %2 行").arg(part).arg(line);
    return damaged(path, QStringLiteral("%1的 XML 格式不对，可能文件不完整，或含有展开后过大的"
                                        "实体定义。\n%2")
                             .arg(where, parser));
}
} // namespace failure

QString SheetReader::text(int row, int column) {
    const Cell value = cell(row, column);
    // Error values and formulas without results are caught here rather than in cellText, so the
    // message can name the file and the cell.
    if (value.kind == Cell::Kind::Error)
        throw FileError(QStringLiteral("文件“%1”第 %2 行第 %3 列（%4）是错误值 %5，不能读成文字。")
                            .arg(shown(path_), QString::number(row), QString::number(column),
                                 cellName(row, column), value.text));
    if (value.kind == Cell::Kind::Uncalculated)
        throw FileError(
            QStringLiteral("文件“%1”第 %2 行第 %3 列（%4）是公式，文件里没有它算出的结果。"
                           "请用 Excel 或 WPS 打开这个文件，保存一次，再导入。")
                .arg(shown(path_), QString::number(row), QString::number(column),
                     cellName(row, column)));
    // The limit is checked on the stored text, which is what a text cell returns, before any
    // conversion.
    if (value.text.size() > kMaxCellChars)
        throw failure::cellTooLong(path_, row, column);
    return cellText(value);
}

std::unique_ptr<SheetReader> openSheet(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw failure::notFound(path);
    if (!info.isFile())
        throw failure::notASheet(path, QStringLiteral("这是一个文件夹。"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure::unreadable(path, file.errorString());
    // Eight bytes cover both signatures below; an empty read is reported as an empty file.
    const QByteArray head = file.read(8);
    if (head.isEmpty())
        throw failure::empty(path);

    // Files opening with these eight bytes go to XlsSheetReader and zip archives to
    // XlsxSheetReader; each reader gets only the path.
    if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))) {
        file.close();
        return std::make_unique<XlsSheetReader>(path);
    }
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")) ||
        head.startsWith(QByteArrayLiteral("PK\x05\x06"))) {
        file.close();
        return std::make_unique<XlsxSheetReader>(path);
    }

    // Markup is told by its start; a text file is read as a stream.
    file.seek(0);
    const QString suffix = info.suffix().toLower();
    // Only the first kHeadBytes are decoded to decide; a head that is neither an XML spreadsheet
    // nor markup sends the file to the text reader without reading it whole.
    const QString start = decodeHead(file.read(kHeadBytes));
    const bool xml = isXmlSpreadsheet(start);
    // XML spreadsheets are tested first, so classifyMarkup is asked only about other text.
    const Markup markup = xml ? Markup::None : classifyMarkup(start, suffix);
    if (!xml && markup == Markup::None)
        return std::make_unique<TextSheetReader>(path, suffix);
    // The size limit applies only to markup, which is read whole.
    if (file.size() > kMaxMarkupFileBytes)
        throw failure::tooLarge(path,
                                QStringLiteral("网页或 XML 格式的表格超过 32 MB。"
                                               "请在 Excel 中另存为 .xlsx 或 .csv 后再导入。"));
    file.seek(0);
    const QByteArray bytes = file.readAll();
    // readAll reports no failure of its own, so the device error is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw failure::unreadable(path, file.errorString());
    file.close();
    // The whole decoded text is classified again and decides, since the head was only a sample; if
    // it no longer looks like markup, the text reader is used after all.
    DecodedText decoded = decodeText(bytes, path);
    if (isXmlSpreadsheet(decoded.text))
        return std::make_unique<XmlSpreadsheetReader>(path, decoded.text);
    switch (classifyMarkup(decoded.text, suffix)) {
    case Markup::Table:
        return std::make_unique<HtmlSheetReader>(path, bytes, std::move(decoded));
    case Markup::PageWithoutTable:
        throw failure::notASheet(path, QStringLiteral("网页中没有表格。"));
    case Markup::None:
        break;
    }
    return std::make_unique<TextSheetReader>(path, suffix);
}

} // namespace tombolix::sheets
