#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace tombolix {

// The background music that does not play, told to the operator once per
// file, through the message box where the start's other notices open (the
// console when there is one). A box opened inside a draw or a refresh would
// hold up their loops until answered, so a notice found meanwhile waits for
// them to end; the draw goes on without music.
class MusicNotices : public QObject {
public:
    // `busy`: the draw screen is not shown yet, or a draw or a refresh is
    // running: no box may open now.
    explicit MusicNotices(std::function<bool()> busy, QObject* parent = nullptr);

    // The player found that the file does not play.
    void failed(const QString& path, const QString& reason);
    // The file the settings name is missing; the program's own plays.
    void chosenMissing(const QString& chosen, const QString& own);

    static constexpr int kRetryMs = 300;

private:
    void tell(const QString& key, const QString& text);
    void tellWhenFree();

    std::function<bool()> busy_;
    QSet<QString> told_;
    QStringList waiting_;
    QTimer due_;
    bool telling_ = false;
};

} // namespace tombolix
