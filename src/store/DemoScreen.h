#pragma once

#include <QString>

namespace tombolix {

// Writes a settings file at `path` that lays the draw screen out for an event
// on any screen from 1280x720 up: a title, the status line under it, a winner
// panel whose names read from the back of a hall with the winner's photo and
// the prize's picture beside it, the rolling number and name below it and the
// buttons at the bottom edge. Only the layout's keys are
// written; every other key keeps its default. Raises FileError
// "Unable to write to <path>".
void writeDemoScreen(const QString& path);

} // namespace tombolix
