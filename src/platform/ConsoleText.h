#pragma once

#include <QString>
#include <QStringList>

namespace tombolix {

// The command line and the printed lines of the console tools.

// The arguments as typed, the program's name first. Windows hands main()
// them in its code page, which cannot spell every file name; they are read
// from the wide command line there.
QStringList consoleArguments(int argc, char** argv);

enum class ConsoleStream { Out, Error };

// Writes `text` and a line break. Into a file or a pipe the text goes as
// UTF-8 on every system. A Windows console is handed it as UTF-16, which it
// shows whatever its code page: UTF-8 bytes there are read in the console's
// code page, and come out garbled wherever that page is not UTF-8.
void printLine(ConsoleStream stream, const QString& text);

// The first line of standard input, without its line end: UTF-8 from a file
// or a pipe; what was typed, whatever the code page, from a Windows console.
QString readLine();

} // namespace tombolix
