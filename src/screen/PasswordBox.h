#pragma once

#include <QObject>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tombolix {

struct Settings;

// The contents of the draw screen's password box gbPSW, which guards the
// white and black lists and takes a new password. It lives as long as the
// box.
class PasswordBox : public QObject {
public:
    // `accepted` runs after a right password has closed the box.
    PasswordBox(QGroupBox* gbPSW, Settings& settings, std::function<void()> accepted);

    // Both start the box over: caption, mode, an empty text box with the focus.
    void openForCheck();
    void openForNewPassword();

    void BitBtn15Click(); // 确定
    void BitBtn16Click(); // 取消

    // What the box is open for: true, a new password; false, the check.
    bool ChangingPassword = false;

    QLabel* Label11;
    QLineEdit* Edit1;
    QPushButton* BitBtn15;
    QPushButton* BitBtn16;

private:
    void open(const QString& caption, bool changing);

    QGroupBox* gbPSW_;
    Settings& settings_;
    std::function<void()> accepted_;
};

} // namespace tombolix
