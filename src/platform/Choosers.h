#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tombolix {

// Every file, picture, save and font chooser of the program goes through
// this facade, so a test can answer them without a modal window.
class Choosers {
public:
    // A filter is written as the program's forms give it: pairs of a name
    // and its patterns separated by '|' ("MP3|*.mp3|WMA|*.wma").
    struct FileRequest {
        QString caption;
        QString filter;
        QString defaultExt; // without the dot; added when the name has none
        QString initialPath;
    };
    struct FileChoice {
        QString path;
        int filterIndex = 0; // 0-based pair of the filter the operator chose
    };
    // A font as the settings file keeps it: name, size in points and colour
    // in the settings file's colour value.
    struct FontChoice {
        QString name;
        int size = 0;
        int color = 0;
    };

    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual std::optional<FileChoice> openFile(const FileRequest& request) = 0;
        virtual std::optional<FileChoice> openPicture(const FileRequest& request) = 0;
        virtual std::optional<FileChoice> saveFile(const FileRequest& request) = 0;
        virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
    };

    // Each returns nothing when the operator cancels.
    static std::optional<FileChoice> openFile(const FileRequest& request);
    static std::optional<FileChoice> openPicture(const FileRequest& request);
    static std::optional<FileChoice> saveFile(const FileRequest& request);
    static std::optional<FontChoice> chooseFont(const FontChoice& initial);

    // Returns the presenter it replaces; an empty one cancels every chooser.
    static std::shared_ptr<Presenter> setPresenter(std::shared_ptr<Presenter> presenter);

    // "MP3|*.mp3|WMA|*.wma" as the name filters of a Qt file dialog.
    static QStringList qtNameFilters(const QString& filter);
};

} // namespace tombolix
