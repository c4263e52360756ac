#include "platform/LockFileHolder.h"

#include <QDir>
#include <string>
#include <windows.h>

namespace tombolix {

bool lockFileHeldOpen(const QString& path) {
    // The holder writes and lets others only read: asking to write is refused
    // while it holds the file. Nothing is written.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        // Refused for another reason (a read-only medium, the file gone):
        // this cannot tell, and the lock's own rules decide.
        return true;
    CloseHandle(file);
    return false;
}

} // namespace tombolix
