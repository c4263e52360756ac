/*
 * Checks how the chooser front end turns a filter text of alternating names and patterns into Qt
 * name filters, and how each chooser answers through whatever presenter is installed. With no
 * presenter, every chooser returns an empty optional. The scripted presenter answers queued
 * replies in order and records each request it receives, so the answers and the captions passed
 * can both be checked.
 */
#include "platform/Choosers.h"
#include "support/ScriptedChoosers.h"

#include <gtest/gtest.h>

using namespace tombolix;

TEST(Choosers, FormFiltersBecomeQtNameFilters) {
    EXPECT_EQ(Choosers::qtNameFilters(QStringLiteral("MP3|*.mp3|WMA|*.wma|AVI|*.avi")),
              (QStringList{QStringLiteral("MP3 (*.mp3)"), QStringLiteral("WMA (*.wma)"),
                           QStringLiteral("AVI (*.avi)")}));
    // Several patterns of one entry, and a dangling name without patterns.
    EXPECT_EQ(Choosers::qtNameFilters(QStringLiteral("图片|*.jpg;*.bmp|孤立")),
              QStringList{QStringLiteral("图片 (*.jpg *.bmp)")});
    // An empty filter text yields no filters, not one empty entry.
    EXPECT_TRUE(Choosers::qtNameFilters(QString()).isEmpty());
}

TEST(Choosers, WithoutAPresenterEveryChooserCancels) {
    Choosers::setPresenter(nullptr);
    EXPECT_FALSE(Choosers::openFile({}).has_value());
    EXPECT_FALSE(Choosers::saveFile({}).has_value());
    EXPECT_FALSE(Choosers::chooseFont({}).has_value());

    auto scripted = test::ScriptedChoosers::install();
    scripted->answerFile(QStringLiteral("/tmp/a.xlsx"), 1);
    // The cancel is queued behind the answer, so saveFile receives the path and the later
    // openPicture receives the cancel.
    scripted->cancelNextFile();
    const auto first = Choosers::saveFile({QStringLiteral("保存"), {}, {}, {}});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->path, QStringLiteral("/tmp/a.xlsx"));
    EXPECT_EQ(first->filterIndex, 1);
    EXPECT_FALSE(Choosers::openPicture({}).has_value());
    ASSERT_EQ(scripted->asked().size(), 2u);
    EXPECT_EQ(scripted->asked()[0].request.caption, QStringLiteral("保存"));
    Choosers::setPresenter(nullptr);
}
