/*
 * Reads bytes from standard input up to a newline or the end, drops one trailing carriage return,
 * and decodes them as UTF-8.
 */
#include "platform/Utf8Line.h"

#include <cstdio>
#include <string>

namespace tombolix {

QString readUtf8Line() {
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(char(c));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace tombolix
