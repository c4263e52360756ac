#pragma once

#include "photos/PhotoFile.h"
#include "sheets/SheetTable.h"

#include <QList>
#include <functional>

namespace tombolix {
class Connection;
}

namespace tombolix::photos {

// An employee as the photo count lists them.
struct PhotoPerson {
    QString number;
    QString name;
    QString company;
    QString department;
    QString problem; // why their photo file shows nothing; empty when it has none
};

// How many employees have a photo that shows, and who has none: no file at
// all, or a file that is damaged, not a picture or too big (each counted
// once, with its reason).
struct PhotoCensus {
    int employees = 0;
    int withPhoto = 0;
    QList<PhotoPerson> without; // in the employee list's order

    QString summary() const;
};

// Every distinct employee (number and company) of the employee list, each
// looked up in the folder and their file's header checked; nothing is
// decoded. `keepGoing` is called between people and stops the count when it
// returns false (the count then holds those seen so far).
PhotoCensus takePhotoCensus(Connection& connection, const QString& folder,
                            const std::function<bool()>& keepGoing = {});

// The people without a photo as a worksheet for the winners' exporter.
SheetTable withoutPhotoSheet(const PhotoCensus& census);

} // namespace tombolix::photos
