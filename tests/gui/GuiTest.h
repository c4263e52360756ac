#pragma once

#include "platform/ProgramDir.h"
#include "platform/TextCodec.h"
#include "screen/StartFrm.h"
#include "support/RecordingMessageBox.h"
#include "support/ScriptedSeams.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tombolix::test {

// A program directory with a keyed database, a small background picture and
// a settings file of the test's choosing, and the draw screen made on it with
// scripted seams.
struct ScreenRig {
    ScreenRig() {
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        picture.save(db.dir() + "backgroup.jpg", "jpg");
    }

    // The settings file as the program keeps it: GBK text.
    void writeSettings(const QString& lines) {
        QFile file(db.dir() + "config.ini");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(TextCodec::encode("[config]\r\n" + lines));
    }

    // `employeesAfterShowing`: made as the program makes it at its start,
    // the employee list left to readEmployees().
    TStartFrm& open(bool employeesAfterShowing = false) {
        db.connection().close(); // the draw opens its own connection
        form.reset();
        draw = std::make_unique<DrawController>(events, random, sounds);
        form = std::make_unique<TStartFrm>(
            *draw, StartFrmServices{&sounds, &music, &events, employeesAfterShowing});
        return *form;
    }

    // The screen shown and active, so its command keys reach it; the boxes
    // its start showed are forgotten.
    TStartFrm& openActive() {
        TStartFrm& f = open();
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        boxes->clear();
        return f;
    }

    TestDatabase db;
    std::shared_ptr<RecordingMessageBox> boxes = RecordingMessageBox::install();
    QStringList log;
    RecordingMediaPlayer sounds{&log};
    RecordingMediaPlayer music{&log};
    ScriptedEventPump events{&log};
    ReplayedRandom random;
    std::unique_ptr<DrawController> draw;
    std::unique_ptr<TStartFrm> form;
};

// A real key press into the widget that has the keys, the screen when none
// has.
inline void press(TStartFrm& f, QKeyCombination key) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

} // namespace tombolix::test
