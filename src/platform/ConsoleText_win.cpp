/*
 * On Windows, a handle on which GetConsoleMode succeeds is a console and is read and written in
 * UTF-16. A redirected handle falls back to UTF-8 bytes. Arguments are split again from the wide
 * command line, so argc and argv are ignored.
 */
#include "platform/ConsoleText.h"

#include "platform/Utf8Line.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace tombolix {

QString readLine() {
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    std::wstring wide;
    if (GetConsoleMode(handle, &mode)) {
        // Typed text comes as UTF-16 from the console itself, untouched by
        // its code page.
        wchar_t c = 0;
        DWORD got = 0;
        // One UTF-16 unit is read per call until a line feed, a failed read or a read that returns
        // nothing, which ends the line at end of input.
        while (ReadConsoleW(handle, &c, 1, &got, nullptr) && got == 1 && c != L'\n')
            wide.push_back(c);
        // A console line ends in "\r\n". The loop stops at the '\n', and this drops the '\r'.
        if (!wide.empty() && wide.back() == L'\r')
            wide.pop_back();
        return QString::fromStdWString(wide);
    }
    return readUtf8Line();
}

QStringList consoleArguments(int, char**) {
    QStringList arguments;
    int count = 0;
    // When CommandLineToArgvW fails it returns null, and the list stays empty.
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    return arguments;
}

void printLine(ConsoleStream stream, const QString& text) {
    std::FILE* file = stream == ConsoleStream::Out ? stdout : stderr;
    // Flushes the C stream first, so text still buffered by earlier stdout writes appears before
    // text written straight to the console handle.
    std::fflush(file);
    const HANDLE handle =
        GetStdHandle(stream == ConsoleStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
        // The console's own line break.
        const std::wstring wide = (text + QStringLiteral("\r\n")).toStdWString();
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    std::fflush(file);
}

} // namespace tombolix
