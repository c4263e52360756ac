#pragma once

#include "platform/Seams.h"

#include <QObject>

class QMediaPlayer;
class QAudioOutput;

namespace tombolix {

// A hidden player on Qt Multimedia (GStreamer on Linux, Media Foundation on
// Windows): starts at once, plays once, volume 50. A file that does not play
// is told to the failure handler with the player's reason.
class QtMediaPlayer : public QObject, public MediaPlayer {
public:
    explicit QtMediaPlayer(QObject* parent = nullptr);
    void setUrl(const QString& path) override;
    void close() override;
    void hide() override {}
    MediaStatus status() const override;
    void onFailure(FailureHandler handler) override;
    // Waits for the file to load or fail, at most kProbeMs.
    QString playProblem(const QString& path, EventPump& events) override;

    static constexpr int kProbeMs = 8000;

private:
    // The file set last does not play: told once.
    void fail(const QString& reason);

    QMediaPlayer* player_;
    QAudioOutput* output_;
    // The silent player of playProblem, made at its first use.
    QMediaPlayer* probe_ = nullptr;
    QString path_;
    bool failed_ = false;
    // Counts the files set, so a failure found for an earlier one is not
    // told for the file that plays now.
    int loads_ = 0;
    FailureHandler failureHandler_;
};

} // namespace tombolix
