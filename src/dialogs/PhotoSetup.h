#pragma once

#include "photos/PhotoCensus.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tombolix {

class Connection;
class EventPump;
struct Settings;

// The photos of the event, opened from the system settings: the folder they
// are taken from (chosen by picking any photo in it, or the "photos" folder
// beside the program), how many employees have a photo, and the list of
// those without one, which can be written out as the winners list is. OK
// keeps the folder in the settings file.
class TPhotoSetupFrm : public QDialog {
    Q_OBJECT
public:
    TPhotoSetupFrm(Connection& connection, Settings& settings, EventPump& events,
                   QWidget* parent = nullptr);

    QLineEdit* edtFolder;
    QToolButton* btnFolder;
    QPushButton* btnDefault;
    QPushButton* btnCount;
    QLabel* lblCount;
    QPlainTextEdit* lstWithout;
    QPushButton* btnExport;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Counts the employees' photos in the folder shown and lists those
    // without one; the window keeps answering while it counts.
    void count();
    void chooseFolder();
    void exportWithout();
    const photos::PhotoCensus& census() const { return census_; }

    void done(int result) override;

private:
    Connection& connection_;
    Settings& settings_;
    EventPump& events_;
    photos::PhotoCensus census_;
    bool counting_ = false;
    bool closing_ = false;
    int closeResult_ = Rejected; // asked while counting
};

} // namespace tombolix
