#pragma once

#include "platform/Seams.h"

namespace tombolix::bench {

// A media player that plays nothing and finds every file playable: the
// benchmarks time the draw and the dialogs, not the sound.
class SilentPlayer : public MediaPlayer {
public:
    void setUrl(const QString&) override {}
    void close() override {}
    void hide() override {}
    MediaStatus status() const override { return {}; }
    void onFailure(FailureHandler) override {}
    QString playProblem(const QString&, EventPump&) override { return QString(); }
};

} // namespace tombolix::bench
