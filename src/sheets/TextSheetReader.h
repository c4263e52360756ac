#pragma once

#include "sheets/SheetReader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <memory>
#include <vector>

class QIODevice;

namespace tombolix::sheets {

class TextStream;

enum class TextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Gb18030 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The encoding of the text a device holds, read through once in pieces: a
// byte order mark decides; without one the bytes are UTF-8 when they are
// valid UTF-8 throughout, else GB18030 (which reads every GBK file, the code
// page Chinese Excel saves its CSV and text files in). UTF-16 without a mark
// is recognised by its zero bytes. Raises FileError for binary content and
// for bytes that are valid in neither encoding, naming the line. The device
// is left at its start.
TextEncoding detectEncoding(QIODevice& device, const QString& path);

// A whole text decoded by the same rules, for formats read whole.
DecodedText decodeText(const QByteArray& bytes, const QString& path);

// The start of a file decoded leniently, enough to tell markup from text.
QString decodeHead(const QByteArray& bytes);

// Turns the pieces of a text in one encoding into characters, keeping a
// character cut between two pieces whole.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding);
    QString decode(const QByteArray& piece, bool last);
    bool hasError() const { return decoder_.isValid() && decoder_.hasError(); }

private:
    TextEncoding encoding_;
    QStringDecoder decoder_; // all but GB18030
    QByteArray carried_;     // GB18030: the bytes after the last safe cut
};

// The separator that splits the first records into the same number of
// fields most often: tab, comma or semicolon. When they do equally well the
// extension decides (".csv" comma, otherwise tab), then that order.
QChar detectSeparator(QStringView text, const QString& suffix);

// A text file as Excel opens it, read as a stream of records, so a file of
// any size costs the memory of one record: one record per line (CR, LF or
// CRLF), fields split at the separator, quoted as Excel writes them (a field
// that starts with a quote runs to the closing quote, a doubled quote inside
// stands for one, separators and line breaks inside are part of the field).
// A first line "sep=;" names the separator and is no record. Every non-empty
// field is text exactly as written, but a field written ="000123" (a formula
// giving a text, how systems keep leading zeros) reads as 000123. Going back
// to an earlier row reads the file again from its start.
class TextSheetReader : public SheetReader {
public:
    TextSheetReader(const QString& path, const QString& suffix);
    ~TextSheetReader() override;

    Cell cell(int row, int column) override;
    int nextRowWithData(int row) override;
    double shareRead() const override;
    QString format() const override { return QStringLiteral("text"); }

    TextEncoding encoding() const { return encoding_; }
    QChar separator() const { return separator_; }

private:
    void restart();
    // Reads the next record into fields_; false at the end of the file.
    bool readRecord();

    QFile file_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    QChar separator_;
    bool separatorLine_ = false;
    std::unique_ptr<TextStream> stream_;
    int row_ = 0; // the record in fields_, 0 before the first
    std::vector<QString> fields_;
};

} // namespace tombolix::sheets
