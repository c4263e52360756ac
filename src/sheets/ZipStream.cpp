#include "sheets/ZipStream.h"

#include "sheets/SheetReader.h"

#include <QFileInfo>
#include <algorithm>

// The parts of an .xlsx zip, read as bounded streams: a zip can claim or
// hold far more than it occupies.

namespace tombolix::sheets {

namespace {

// Worksheets unpack to some ten times their packed size, sheets of empty
// styled cells to a few dozen; deflate at most to a thousand.
constexpr qint64 kMaxPackRatio = 100;
constexpr qint64 kMinRatioCapBytes = 8LL << 20;
// The longest run of bytes between two marks of markup: a cell's text at
// its longest, every character written as an entity, with room to spare.
// Blanks or text beyond it are no worksheet, and would be held whole by
// the XML reader.
constexpr qint64 kMaxRunBytes = qint64(kMaxCellChars) * 8;

} // namespace

qint64 ZipPartDevice::readData(char* data, qint64 maxSize) {
    if (done_)
        return -1;
    if (maxSize <= 0)
        return 0;
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (n < 0) {
        failed_ = done_ = true;
        return -1;
    }
    if (n == 0) {
        done_ = true;
        return -1;
    }
    total_ += n;
    if (total_ > cap_) {
        overCap_ = done_ = true;
        return -1;
    }
    for (zip_int64_t i = 0; guardRuns_ && i < n; ++i) {
        if (data[i] == '<' || data[i] == '>') {
            run_ = 0;
        } else if (++run_ > kMaxRunBytes) {
            overRun_ = done_ = true;
            return -1;
        }
    }
    return n;
}

std::unique_ptr<ZipPartDevice> openPart(zip_t* archive, const QString& path, const QString& part,
                                        qint64 cap, bool optional, bool guardRuns) {
    const zip_int64_t index = zip_name_locate(archive, part.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        if (optional)
            return nullptr;
        throw failure::damaged(path, QStringLiteral("缺少 %1。").arg(part));
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool known = zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0;
    if (known && (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(cap))
        throw failure::tooLarge(path,
                                QStringLiteral("%1 解压后超过 %2 MB。").arg(part).arg(cap >> 20));
    // The packed bytes are what the unpacking reads: a part that unpacks to
    // far more than worksheets ever do is a bomb, stopped within a second or
    // two.
    // A header may claim more packed bytes than the file holds; what can be
    // read is what bounds it.
    qint64 packed = QFileInfo(path).size();
    if (known && (stat.valid & ZIP_STAT_COMP_SIZE))
        packed = std::min(packed, qint64(std::min<zip_uint64_t>(stat.comp_size, 1ULL << 62)));
    cap = std::min(cap, std::max(kMinRatioCapBytes, packed * kMaxPackRatio));
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        throw failure::passwordProtected(path);
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(archive));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD)
            throw failure::passwordProtected(path);
        throw failure::damaged(path, QStringLiteral("无法解压 %1。").arg(part));
    }
    return std::make_unique<ZipPartDevice>(file, cap, guardRuns);
}

} // namespace tombolix::sheets
