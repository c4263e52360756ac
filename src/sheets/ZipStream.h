#pragma once

#include <QIODevice>
#include <QString>
#include <memory>
#include <zip.h>

namespace tombolix::sheets {

// One part of the zip as a sequential device, cut off (and marked) when it
// unpacks to more than its cap or holds a run of text longer than a cell.
class ZipPartDevice : public QIODevice {
public:
    ZipPartDevice(zip_file_t* file, qint64 cap, bool guardRuns)
        : file_(file), cap_(cap), guardRuns_(guardRuns) {
        open(QIODevice::ReadOnly);
    }
    ~ZipPartDevice() override { zip_fclose(file_); }
    bool isSequential() const override { return true; }
    bool overCap() const { return overCap_; }
    bool overRun() const { return overRun_; }
    bool failed() const { return failed_; }
    // Bytes unpacked so far.
    qint64 unpacked() const { return total_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_;
    qint64 cap_;
    bool guardRuns_;
    qint64 total_ = 0;
    qint64 run_ = 0;
    bool done_ = false;
    bool overCap_ = false;
    bool overRun_ = false;
    bool failed_ = false;
};

// Opens a part for reading, capped at `cap` bytes unpacked and at a hundred
// times its packed size; a missing part gives null when optional.
std::unique_ptr<ZipPartDevice> openPart(zip_t* archive, const QString& path, const QString& part,
                                        qint64 cap, bool optional, bool guardRuns = true);

} // namespace tombolix::sheets
