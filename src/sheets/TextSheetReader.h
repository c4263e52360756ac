#pragma once

#include "sheets/SheetReader.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace tombolix::sheets {

enum class TextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Gb18030 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// A byte order mark decides; without one the bytes are UTF-8 when they are
// valid UTF-8 throughout, else GB18030 (which reads every GBK file, the
// code page Chinese Excel saves its CSV and text files in). UTF-16 without a
// mark is recognised by its zero bytes. Raises FileError for binary content
// and for bytes that are valid in neither encoding, naming the line.
DecodedText decodeText(const QByteArray& bytes, const QString& path);

// The separator that splits the file's first lines into the same number of
// fields most often: tab, comma or semicolon. When they do equally well the
// extension decides (".csv" comma, otherwise tab), then that order.
QChar detectSeparator(QStringView text, const QString& suffix);

// A text file as Excel opens it: one record per line (CR, LF or CRLF), fields
// split at the separator, quoted as Excel writes them (a field that starts
// with a quote runs to the closing quote, a doubled quote inside stands for
// one, separators and line breaks inside are part of the field). Every
// non-empty field is text exactly as written.
class TextSheetReader : public SheetReader {
public:
    TextSheetReader(const QString& path, DecodedText decoded, const QString& suffix);

    Cell cell(int row, int column) override;
    QString format() const override { return QStringLiteral("text"); }

    TextEncoding encoding() const { return encoding_; }
    QChar separator() const { return separator_; }
    int rowCount() const { return int(rowStarts_.size()); }

private:
    // Reads the record at pos; returns where the next one starts. Fields go
    // to `fields` when given.
    qsizetype parseRecord(qsizetype pos, std::vector<QString>* fields) const;
    void loadRow(int row);

    QString text_;
    TextEncoding encoding_;
    QChar separator_;
    std::vector<qsizetype> rowStarts_;
    int cachedRow_ = 0;
    std::vector<QString> cachedFields_;
};

} // namespace tombolix::sheets
