#include "widgets/QtChoosers.h"

#include "widgets/Colors.h"
#include "widgets/DialogHome.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace tombolix {

namespace {
// Tells a file's kind by its name alone. Qt's own provider reads a file
// whose name says nothing to learn its kind, and closing it drops every lock
// this process holds on that file: the event database's locks among them,
// after which another program on the database could take the database's
// write-ahead log away from under us.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        // Qt's Chinese translations leave a folder's kind in English.
        if (info.isDir())
            return QStringLiteral("文件夹");
        return mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase mimes_;
};

// The dates of the files in the program's language: Qt's file list writes
// them in the system's, English on a machine set up in English.
class LocalDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(mapToSource(index)),
                                      QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kDateColumn = 3; // name, size, kind, date
};

const QSize kFileDialogSize(760, 460);

std::optional<Choosers::FileChoice> runFileDialog(const Choosers::FileRequest& request,
                                                  QFileDialog::AcceptMode mode) {
    // Outlives the dialog, which uses it until its very end.
    NameOnlyIconProvider icons;
    QFileDialog dialog(dialoghome::owner(), request.caption);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    // Qt's own dialog: the same on every desktop, and reachable over the
    // accessibility bus.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The program's save choosers replace a file of the chosen name without
    // a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setIconProvider(&icons);
    dialog.setProxyModel(new LocalDates(&dialog));
    // Room for the kind and the whole date beside the names.
    dialog.resize(dialog.sizeHint().expandedTo(kFileDialogSize));
    if (auto* details = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = details->header();
        const QFontMetrics metrics(details->font());
        const QString latest =
            QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("999.9 KiB")) + 24);
        header->resizeSection(2,
                              metrics.horizontalAdvance(QStringLiteral("Windows Media 音频")) + 24);
        header->resizeSection(3, metrics.horizontalAdvance(latest) + 24);
    }
    const QStringList filters = Choosers::qtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (!request.defaultExt.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultExt);
        // A name typed without an extension takes the one of the filter the
        // operator chose: "名单" under "*.xlsx" becomes "名单.xlsx".
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &request](const QString& filter) {
                             const QRegularExpressionMatch m =
                                 QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
                             dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1)
                                                                  : request.defaultExt);
                         });
    }
    if (!request.initialPath.isEmpty()) {
        const QFileInfo info(request.initialPath);
        // A proposed name alone opens the dialog in the folder it would
        // open in anyway, with the name in its box.
        if (info.fileName() == request.initialPath)
            dialog.selectFile(request.initialPath);
        else if (info.isDir())
            dialog.setDirectory(info.absoluteFilePath());
        else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    Choosers::FileChoice choice;
    choice.path = dialog.selectedFiles().constFirst();
    choice.filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    return choice;
}

// Qt's font dialog has no colour: this one sets the colour beside it.
class FontColorDialog : public QDialog {
public:
    explicit FontColorDialog(const Choosers::FontChoice& initial)
        : QDialog(dialoghome::owner()), color_(colorFromSetting(initial.color)) {
        setWindowTitle(QStringLiteral("字体"));
        fonts_ = new QFontDialog(this);
        fonts_->setWindowFlags(Qt::Widget);
        fonts_->setOptions(QFontDialog::NoButtons);
        QFont font(initial.name);
        font.setPointSize(initial.size > 0 ? initial.size : 12);
        fonts_->setCurrentFont(font);
        // A family that is not installed (微软雅黑 on most systems but
        // Windows) cannot be shown; the chooser shows a stand-in instead.
        storedFamily_ = initial.name;
        shownFamily_ = fonts_->currentFont().family();

        colorButton_ = new QPushButton(QStringLiteral("颜色..."), this);
        colorButton_->setAccessibleName(QStringLiteral("颜色"));
        swatch_ = new QLabel(this);
        swatch_->setFixedSize(40, 20);
        swatch_->setAccessibleName(QStringLiteral("当前颜色"));
        showColor();
        connect(colorButton_, &QPushButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(color_, this, QStringLiteral("颜色"));
            if (chosen.isValid()) {
                color_ = chosen;
                showColor();
            }
        });

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* colorRow = new QHBoxLayout;
        colorRow->addWidget(new QLabel(QStringLiteral("颜色："), this));
        colorRow->addWidget(swatch_);
        colorRow->addWidget(colorButton_);
        colorRow->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(fonts_);
        layout->addLayout(colorRow);
        layout->addWidget(buttons);
    }

    // The stored family stays unless the operator chose another than the
    // stand-in shown for it.
    Choosers::FontChoice choice() const {
        const QFont font = fonts_->currentFont();
        const QString family = font.family() == shownFamily_ ? storedFamily_ : font.family();
        return {family, font.pointSize(), settingFromColor(color_)};
    }

private:
    void showColor() {
        swatch_->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid black;").arg(color_.name()));
    }

    QFontDialog* fonts_;
    QString storedFamily_;
    QString shownFamily_;
    QPushButton* colorButton_;
    QLabel* swatch_;
    QColor color_;
};
} // namespace

std::optional<Choosers::FileChoice>
QtChoosersPresenter::openFile(const Choosers::FileRequest& request) {
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<Choosers::FileChoice>
QtChoosersPresenter::openPicture(const Choosers::FileRequest& request) {
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<Choosers::FileChoice>
QtChoosersPresenter::saveFile(const Choosers::FileRequest& request) {
    return runFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<Choosers::FontChoice>
QtChoosersPresenter::chooseFont(const Choosers::FontChoice& initial) {
    FontColorDialog dialog(initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace tombolix
