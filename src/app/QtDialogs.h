#pragma once

#include "app/Dialogs.h"

#include <QFileDialog>
#include <QSize>

class QCheckBox;
class QLabel;

namespace quelmora::app {

// The dialogs as the desktop shows them: QMessageBox and QFileDialog, over the active window.
class QtDialogs final : public Dialogs {
public:
    void messageBox(const QString& text, const QString& caption, MessageIcon icon) override;
    std::optional<QString> openPicture(const QString& filter) override;
    std::optional<ImportFolderChoice> chooseImportFolder() override;
    std::optional<QString> saveImportReport(const QString& suggested) override;
    std::optional<QString> savePicture(const QString& suggested) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    GoOnAnswer askToGoOn(const QString& text, const QString& caption) override;
    bool offerAction(const QString& text, const QString& caption, const QString& action) override;
};

// The picture import's folder chooser: Qt's file dialog showing folders only, with the "Incluir subpastas"
// box below them, ticked when it opens.
class ImportFolderDialog final : public QFileDialog {
public:
    explicit ImportFolderDialog(QWidget* parent);
    bool includeSubfolders() const;

private:
    QCheckBox* m_subfolders;
};

// The picture-open dialog: Qt's file dialog with a preview of the picture under the cursor beside the
// files. The filter's first entry is selected when it opens.
class PictureOpenDialog final : public QFileDialog {
public:
    PictureOpenDialog(QWidget* parent, const QString& qtFilter);
    QLabel* preview() const noexcept { return m_preview; }

    static constexpr QSize previewSize{200, 200};

private:
    void showPreview(const QString& path);

    QLabel* m_preview;
    QString m_previewed;
};

// A label|patterns filter in the form QFileDialog reads: "label (pattern pattern)" entries joined by ";;".
QString qtFileFilter(const QString& filter);

} // namespace quelmora::app
