#pragma once

#include <QByteArray>
#include <QString>
#include <system_error>

namespace tombolix {

// Writes a file so that a failure never leaves half a file where an older one
// stood: the contents go to a new file beside the target, which replaces the
// target in one rename once it is complete. Every failure raises FileError
// naming the file and the cause; the temporary file is removed unless
// committed.
class AtomicFile {
public:
    // Checks the way to the target and creates the temporary file.
    explicit AtomicFile(const QString& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const QString& target() const { return target_; }
    // Where a writer that opens files itself puts the contents.
    const QString& temporaryPath() const { return temporary_; }

    // The whole contents, written to the temporary file and flushed to disk.
    void write(const QByteArray& bytes);
    // Replaces the target with the temporary file.
    void commit();

    // Raises the error for a failure whose cause the system told.
    [[noreturn]] void fail(std::error_code cause) const;
    // Raises the error for a failure told in the operator's words.
    [[noreturn]] void fail(const QString& cause) const;

private:
    QString target_;
    QString temporary_;
    bool committed_ = false;
};

} // namespace tombolix
