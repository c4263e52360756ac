#pragma once

#include "store/JournalCheck.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>

namespace tombolix {

class Connection;

// The printed record of an event's results, to be signed: the title, the date
// it was printed, each prize item in drawing order with its prize, winners
// and the time each was drawn, the removals, the journal's verdict and
// fingerprint on every page, and lines for the operator's and a witness's
// signatures. A4, Chinese in an embedded CJK font. Needs a QGuiApplication
// (any platform, "offscreen" included), no window.
//
// Written beside the target and renamed over it; raises FileError naming the
// file when it cannot be written.
// With pictures, each winner's row carries their photo, 12 mm high, and each
// item its prize picture; a null image, or no function, leaves the place out.
struct ReportPictures {
    std::function<QImage(const journal::RecordedWinner& winner, QSize size)> photo;
    std::function<QImage(const QString& itemName, QSize size)> prize;
};
void writeEventReport(const QString& path, const QString& title, const journal::EventRecord& record,
                      const QDateTime& printedAt, const ReportPictures& pictures = {});

// The report of the event on the connection, printed now and titled as the
// settings file in the program directory says, with the photos and prize
// pictures when the event's photo folder holds a photo of a winner. Returns the journal's
// verdict, which the report carries.
journal::Verdict printEventReport(Connection& connection, const QString& path);

} // namespace tombolix
