/*
 * Outside Windows, arguments are decoded from the local 8-bit encoding, lines go out as UTF-8 and
 * are flushed at once, and reading is left to readUtf8Line.
 */
#include "platform/ConsoleText.h"

#include "platform/Utf8Line.h"

#include <cstdio>

namespace tombolix {

QStringList consoleArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void printLine(ConsoleStream stream, const QString& text) {
    std::FILE* file = stream == ConsoleStream::Out ? stdout : stderr;
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    std::fflush(file);
}

QString readLine() {
    return readUtf8Line();
}

} // namespace tombolix
