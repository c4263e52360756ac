// The employee import alone, to be run under an address-space cap:
//   import_probe make DIR       writes the files below into DIR
//   import_probe import FILE... imports each into a fresh event database and
//                               prints how it ended, the rows stored, the
//                               seconds, the message and the peak memory
// Exits 1 when an import raised anything but its own message (such as
// std::bad_alloc) or its peak passed 300 MB.
#include "BenchMemory.h"
#include "SheetBenchFiles.h"
#include "admin/EmployeeImport.h"
#include "platform/MessageBox.h"
#include "store/DrawDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <zlib.h>

using namespace tombolix;

namespace {

constexpr double kPeakLimitMb = 300;

// One object serves as event pump, import view and message presenter. Every callback does nothing
// except present, which keeps the latest text and answers Ok, so the import never waits on a
// person.
class Quiet : public EventPump, public ImportView, public MessageBox::Presenter {
public:
    void processEvents() override {}
    void sleep(int) override {}
    void setProgressText(const QString&) override {}
    void setProgressValue(int) override {}
    void setShareText(const QString&) override {}
    void setOkEnabled(bool) override {}
    void reloadEmployees(int) override {}
    MessageBox::Answer present(const QString&, const QString& text, MessageBox::Icon,
                               MessageBox::Buttons) override {
        message = text;
        return MessageBox::Answer::Ok;
    }
    QString message;
};

// Little-endian order, as ZIP headers need: 0x1234 is written as 0x34 then 0x12, and put32 writes
// its low half before its high half.
void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v));
    put16(out, quint16(v >> 16));
}

// A workbook whose one sheet unpacks to `megabytes` of `filler` between
// <sheetData> and its end: about 1 KB packed per MB unpacked.
bool writeBomb(const QString& path, const QByteArray& filler, qint64 megabytes) {
    const QByteArray start = "<worksheet><sheetData>";
    const QByteArray end = "</sheetData></worksheet>";
    // A negative window size asks zlib for raw deflate with no zlib header or trailer, the form a
    // ZIP entry with method 8 holds.
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    QByteArray packed;
    uLong crc = crc32(0, nullptr, 0);
    // The filler is repeated to fill about 1 MiB: a one-byte " " gives 1048576 copies, and the
    // four-byte "<x/>" gives 262144 copies.
    const QByteArray piece = filler.repeated((1 << 20) / filler.size());
    char out[1 << 16];
    // The CRC covers the unpacked bytes. deflate runs again while it fills the whole 64 KiB
    // buffer, so no output for this input is left behind; Z_FINISH on the last call closes the
    // stream.
    const auto feed = [&](const QByteArray& data, int flush) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        z.avail_in = uInt(data.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(start, Z_NO_FLUSH);
    for (qint64 i = 0; i < megabytes; ++i)
        feed(piece, Z_NO_FLUSH);
    feed(end, Z_FINISH);
    deflateEnd(&z);
    // Unpacked length of the sheet: 22 + 1048576 × 1000 + 24 = 1048576046 bytes for the files made
    // below, which fits the 32-bit size field.
    const quint32 size = quint32(start.size() + piece.size() * megabytes + end.size());

    struct Part {
        QByteArray name;
        QByteArray data; // stored as it is, unless the sheet
    };
    const Part parts[] = {
        {"xl/workbook.xml", "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"s\" "
                            "r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
         "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", QByteArray()},
    };
    QByteArray local;
    QByteArray central;
    for (const Part& p : parts) {
        // Only the sheet has empty data. It alone takes the packed body, the deflate method and
        // the running CRC, while the other parts are stored as they are with method 0.
        const bool sheet = p.data.isEmpty();
        const QByteArray& body = sheet ? packed : p.data;
        const quint32 partCrc =
            sheet ? quint32(crc)
                  : quint32(crc32(0, reinterpret_cast<const Bytef*>(p.data.constData()),
                                  uInt(p.data.size())));
        const quint32 fullSize = sheet ? size : quint32(p.data.size());
        QByteArray header;
        // Local file header in ZIP order: signature, version needed, flags, method, time and date
        // left zero, CRC, packed size, full size, name length and extra length.
        put32(header, 0x04034B50);
        put16(header, 20);
        put16(header, 0);
        put16(header, sheet ? 8 : 0);
        put32(header, 0);
        put32(header, partCrc);
        put32(header, quint32(body.size()));
        put32(header, fullSize);
        put16(header, quint16(p.name.size()));
        put16(header, 0);
        put32(central, 0x02014B50);
        put16(central, 20);
        // The central entry reuses the 26 bytes of the local header after its signature, then zero
        // comment length, disk number and attributes, and the offset of the local header, which is
        // local's size before this part is appended.
        central += header.mid(4, 26);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, quint32(local.size()));
        central += p.name;
        local += header + p.name + body;
    }
    // End record: three entries on this disk and in all, the directory's size, and its offset,
    // equal to local's size because the directory follows the local entries directly.
    QByteArray tail;
    put32(tail, 0x06054B50);
    put32(tail, 0);
    put16(tail, 3);
    put16(tail, 3);
    put32(tail, quint32(central.size()));
    put32(tail, quint32(local.size()));
    put16(tail, 0);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(local + central + tail) > 0;
}

// Writes whole 65536-copy pieces with no line break until at least `bytes` are written, so the
// file can run past the asked size by less than one piece.
bool writeOneLine(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray piece = QByteArray("总厂,").repeated(1 << 16);
    for (qint64 left = bytes; left > 0; left -= piece.size())
        if (file.write(piece) != piece.size())
            return false;
    return true;
}

int make(const QDir& dir) {
    const int rows = 1000000;
    // The && chain stops at the first file that cannot be made, and any failure gives exit code 1.
    bool ok = bench::writeCsv(dir.filePath(QStringLiteral("rows-1000000.csv")), rows) &&
              bench::writeXlsx(dir.filePath(QStringLiteral("rows-1000000.xlsx")), rows) &&
              writeBomb(dir.filePath(QStringLiteral("bomb-1000mb.xlsx")), " ", 1000) &&
              writeBomb(dir.filePath(QStringLiteral("junk-1000mb.xlsx")), "<x/>", 1000) &&
              writeOneLine(dir.filePath(QStringLiteral("one-line-100mb.csv")), 100LL << 20);
    std::printf("%s\n", ok ? "made" : "not made");
    return ok ? 0 : 1;
}

int import(const QStringList& files) {
    QTemporaryDir dir;
    auto quiet = std::make_shared<Quiet>();
    MessageBox::setPresenter(quiet);
    int failures = 0;
    for (const QString& path : files) {
        Connection connection;
        // Each input gets a database of its own in the temporary folder, named after the input,
        // given the schema, and removed after its line is printed.
        const QString db = dir.filePath(QFileInfo(path).fileName() + QStringLiteral(".dll"));
        connection.openFile(db, drawdb::kPassword, true);
        drawdb::createSchema(connection);
        SteadyImportClock clock;
        EmployeeImport import(connection, *quiet, *quiet, clock);
        quiet->message.clear();
        // The peak is reset just before the run and read just after it, so each printed peak is
        // meant to cover one file's import.
        bench::resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        QString ending;
        int stored = 0;
        try {
            const auto result = import.run(path);
            stored = result.rowsStored;
            // Any ending other than the three named ones prints as refused.
            ending = result.ending == EmployeeImport::Ending::Completed
                         ? QStringLiteral("completed")
                     : result.ending == EmployeeImport::Ending::Failed  ? QStringLiteral("failed")
                     : result.ending == EmployeeImport::Ending::Stopped ? QStringLiteral("stopped")
                                                                        : QStringLiteral("refused");
        } catch (const std::exception& e) {
            ending = QStringLiteral("raised ") + QString::fromLocal8Bit(e.what());
            // Only a thrown exception counts as a failure here; the import's own message reaches
            // Quiet::present and is printed, not counted.
            ++failures;
        }
        const double peak = bench::memoryMb("VmHWM");
        if (peak > kPeakLimitMb)
            ++failures;
        // Columns: file name, ending, rows stored, seconds, peak MB, and the last message reduced
        // to one line of at most 160 characters.
        std::printf("%-22s %-9s %8d rows %7.1f s  peak %4.0f MB  %s\n",
                    QFileInfo(path).fileName().toLocal8Bit().constData(),
                    ending.toLocal8Bit().constData(), stored, double(timer.elapsed()) / 1000, peak,
                    quiet->message.simplified().left(160).toLocal8Bit().constData());
        // Flushed at once, so every finished file's line is out before the next import starts,
        // even if that import is stopped under the cap.
        std::fflush(stdout);
        connection.close();
        QFile::remove(db);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("make"))
        return make(QDir(args[1]));
    if (args.size() >= 2 && args[0] == QLatin1String("import"))
        return import(args.mid(1));
    // Any other argument list prints the usage and exits with 2, apart from the 0 and 1 of the two
    // commands.
    std::fprintf(stderr, "usage: import_probe make DIR | import FILE...\n");
    return 2;
}
