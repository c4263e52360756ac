/*
 * Plays one local file at a time through a hidden QMediaPlayer and reports a file that cannot play
 * to the failure handler, once per file. setUrl checks that the file can be opened before the
 * player gets it, and posts any problem through a zero-delay timer. loads_ goes up on every setUrl
 * and close, so a posted problem from an earlier file is dropped. failed_ and path_ gate fail, so
 * it reports at most once per file and never after close. playProblem tests a file on a separate
 * muted player, pumping events until it loads, fails or kProbeMs runs out.
 */
#include "widgets/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace tombolix {

namespace {
// Why the file cannot even be opened; empty when it can.
QString fileProblem(const QString& path) {
    // isFile is false for a missing path and for a directory, so both get the not-found text.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("找不到这个文件");
    QFile file(path);
    // The QFile closes when it goes out of scope, so this only checks read permission.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("这个文件不能读取");
    return QString();
}

// The player's error in the operator's words, its own below for a
// technician. The back-ends do not tell a missing decoder from a damaged
// file apart reliably (GStreamer reports both as a resource error).
QString playerProblem(QMediaPlayer::Error error, const QString& words) {
    // Only FormatError is put down to a missing decoder; every other error gets the text that
    // names both causes.
    QString reason = error == QMediaPlayer::FormatError
                         ? QStringLiteral("这台电脑没有这种格式的解码器")
                         : QStringLiteral("文件已损坏，或者这台电脑没有这种格式的解码器");
    if (!words.isEmpty())
        reason += QStringLiteral("（播放器：%1）").arg(words);
    return reason;
}
} // namespace

QtMediaPlayer::QtMediaPlayer(QObject* parent)
    : QObject(parent), player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)) {
    output_->setVolume(0.5f);
    player_->setAudioOutput(output_);
    player_->setLoops(1);
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& words) {
                // NoError is ignored so that only a real error fails the file.
                if (error != QMediaPlayer::NoError)
                    fail(playerProblem(error, words));
            });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // Both signals can lead to fail for one file; the failed_ check in fail keeps it
                // to one report.
                if (status == QMediaPlayer::InvalidMedia)
                    fail(playerProblem(player_->error(), player_->errorString()));
            });
}

void QtMediaPlayer::setUrl(const QString& path) {
    // The previous file stops before path_ and failed_ change, so its late errors meet the new
    // state.
    player_->stop();
    path_ = path;
    failed_ = false;
    ++loads_;
    // An empty path leaves nothing to report, because fail returns early on an empty path_.
    if (path.isEmpty()) {
        player_->setSource(QUrl());
        return;
    }
    const QString problem = fileProblem(path);
    if (!problem.isEmpty()) {
        player_->setSource(QUrl());
        // Told later, as the player's own findings are.
        QTimer::singleShot(0, this, [this, load = loads_, problem] {
            if (load == loads_)
                fail(problem);
        });
        return;
    }
    player_->setSource(QUrl::fromLocalFile(path));
    player_->play();
}

// Counting close as a load drops any posted report, and clearing path_ makes later player errors a
// no-op.
void QtMediaPlayer::close() {
    player_->stop();
    player_->setSource(QUrl());
    path_.clear();
    failed_ = false;
    ++loads_;
}

MediaStatus QtMediaPlayer::status() const {
    MediaStatus status;
    status.path = path_;
    // With no path the status carries only the empty path, with no position or duration.
    if (path_.isEmpty())
        return status;
    status.positionMs = player_->position();
    status.durationMs = player_->duration();
    // A reported failure outranks whatever media status the stopped player shows.
    if (failed_) {
        status.state = MediaStatus::State::Failed;
        return status;
    }
    switch (player_->mediaStatus()) {
    // After a file-open problem the source is cleared but path_ is set, so the status reads
    // Loading until the posted failure arrives.
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
        status.state = MediaStatus::State::Loading;
        break;
    case QMediaPlayer::EndOfMedia:
        status.state = MediaStatus::State::Ended;
        break;
    case QMediaPlayer::InvalidMedia:
        status.state = MediaStatus::State::Failed;
        break;
    // Loaded, buffering, buffered and stalled media count as Playing only while the player is in
    // PlayingState, otherwise Silent.
    default:
        status.state = player_->playbackState() == QMediaPlayer::PlayingState
                           ? MediaStatus::State::Playing
                           : MediaStatus::State::Silent;
        break;
    }
    return status;
}

void QtMediaPlayer::onFailure(FailureHandler handler) {
    failureHandler_ = std::move(handler);
}

void QtMediaPlayer::fail(const QString& reason) {
    if (failed_ || path_.isEmpty())
        return;
    failed_ = true;
    player_->stop();
    if (failureHandler_)
        failureHandler_(path_, reason);
}

QString QtMediaPlayer::playProblem(const QString& path, EventPump& events) {
    const QString problem = fileProblem(path);
    if (!problem.isEmpty())
        return problem;
    // The probe is created on first use and reused; the main player is never touched.
    if (!probe_) {
        probe_ = new QMediaPlayer(this);
        // A muted output: without one the player would not decode the sound
        // and could not tell a missing decoder.
        auto* silent = new QAudioOutput(probe_);
        silent->setMuted(true);
        probe_->setAudioOutput(silent);
    }
    QString found;
    bool done = false;
    // Both lambdas capture the locals by reference, so they are disconnected before the function
    // returns.
    const auto errored = connect(probe_, &QMediaPlayer::errorOccurred, this,
                                 [&](QMediaPlayer::Error error, const QString& words) {
                                     if (done || error == QMediaPlayer::NoError)
                                         return;
                                     found = playerProblem(error, words);
                                     done = true;
                                 });
    const auto loaded =
        connect(probe_, &QMediaPlayer::mediaStatusChanged, this, [&](QMediaPlayer::MediaStatus s) {
            if (done)
                return;
            if (s == QMediaPlayer::InvalidMedia)
                found = playerProblem(probe_->error(), probe_->errorString());
            // Finishing to load, or being buffered, ends the wait with found still empty, which
            // means the file plays.
            done = s == QMediaPlayer::InvalidMedia || s == QMediaPlayer::LoadedMedia ||
                   s == QMediaPlayer::BufferedMedia;
        });
    probe_->setSource(QUrl::fromLocalFile(path));
    QElapsedTimer waited;
    waited.start();
    // Checks done every 10 ms through the caller's event pump, for at most kProbeMs (8000 ms).
    while (!done && waited.elapsed() < kProbeMs)
        events.sleep(10);
    disconnect(errored);
    disconnect(loaded);
    // The file is not held open after the question.
    probe_->setSource(QUrl());
    if (!done)
        found = QStringLiteral("%1 秒内没能打开这个文件").arg(kProbeMs / 1000);
    return found;
}

} // namespace tombolix
