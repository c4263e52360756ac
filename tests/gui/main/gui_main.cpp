// Widget tests run inside one application object that outlives every test.
#include "platform/ErrorGuard.h"
#include "store/FailureText.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // As the program does: failures told in the event file's words.
    tombolix::setFailureTranslator(tombolix::failureText);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
