#include "app/QtDialogs.h"

#include "images/PictureFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <exception>

namespace quelmora::app {
namespace {

QMessageBox::Icon messageBoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The kind of file the suggested name's extension gives, then every file.
QString pictureSaveFilter(const QString& suggested) {
    const QString extension = QFileInfo(suggested).suffix();
    const QString kind = extension == u"jpg"   ? QStringLiteral("Imagem JPEG")
                         : extension == u"bmp" ? QStringLiteral("Imagem BMP")
                                               : QStringLiteral("Arquivo");
    return QStringLiteral("%1 (*.%2);;Todos os arquivos (*)").arg(kind, extension);
}

// A question box's buttons named "Sim" and "Não"; Enter presses `byDefault`.
void nameYesAndNo(QMessageBox& box, QMessageBox::StandardButton byDefault) {
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.setDefaultButton(byDefault);
}

} // namespace

void QtDialogs::messageBox(const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(messageBoxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

std::optional<QString> QtDialogs::openPicture(const QString& filter) {
    PictureOpenDialog dialog(QApplication::activeWindow(), qtFileFilter(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<ImportFolderChoice> QtDialogs::chooseImportFolder() {
    ImportFolderDialog dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ImportFolderChoice{dialog.selectedFiles().constFirst(), dialog.includeSubfolders()};
}

std::optional<QString> QtDialogs::saveImportReport(const QString& suggested) {
    const QString chosen =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Salvar relatório"),
                                     suggested, QStringLiteral("Relatório CSV (*.csv)"));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtDialogs::savePicture(const QString& suggested) {
    const QString chosen =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Salvar imagem como"),
                                     QDir::home().filePath(suggested), pictureSaveFilter(suggested));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // A question before a removal: the key that is pressed without reading leaves things as they are.
    nameYesAndNo(box, QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

GoOnAnswer QtDialogs::askToGoOn(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    nameYesAndNo(box, QMessageBox::Yes);
    box.setCheckBox(new QCheckBox(QStringLiteral("Não perguntar de novo"), &box));
    // Not asking again means going on without asking: the box counts only with "Sim".
    const bool goesOn = box.exec() == QMessageBox::Yes;
    return {goesOn, goesOn && box.checkBox()->isChecked()};
}

bool QtDialogs::offerAction(const QString& text, const QString& caption, const QString& action) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* taken = box.addButton(action, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Nothing is changed by the key that is pressed without reading.
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == taken;
}

ImportFolderDialog::ImportFolderDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Importar Imagens"), QDir::homePath())
    , m_subfolders(new QCheckBox(QStringLiteral("Incluir subpastas"), this)) {
    // Qt's own dialog, so that it can hold the box.
    setOption(DontUseNativeDialog);
    setFileMode(Directory);
    setOption(ShowDirsOnly);
    setAcceptMode(AcceptOpen);
    m_subfolders->setObjectName(QStringLiteral("subfolders"));
    m_subfolders->setChecked(true);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_subfolders, grid->rowCount(), 0, 1, grid->columnCount());
}

bool ImportFolderDialog::includeSubfolders() const {
    return m_subfolders->isChecked();
}

PictureOpenDialog::PictureOpenDialog(QWidget* parent, const QString& qtFilter)
    : QFileDialog(parent)
    , m_preview(new QLabel(this)) {
    // Qt's own dialog, so that it can hold the preview.
    setOption(DontUseNativeDialog);
    setFileMode(ExistingFile);
    setAcceptMode(AcceptOpen);
    setNameFilter(qtFilter);
    selectNameFilter(nameFilters().value(0));
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedSize(previewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_preview, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &PictureOpenDialog::showPreview);
    // A name typed into the file name box is previewed too, as soon as it names a picture.
    if (auto* fileName = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(fileName, &QLineEdit::textChanged, this,
                [this](const QString& typed) { showPreview(directory().absoluteFilePath(typed)); });
}

// The picture under the cursor, scaled to fit the preview with its proportions kept; nothing for a folder or
// a file that is no readable picture.
void PictureOpenDialog::showPreview(const QString& path) {
    if (path == m_previewed)
        return;
    m_previewed = path;
    QImage image;
    if (QFileInfo(path).isFile()) {
        try {
            image = images::loadShownImage(QFile::encodeName(path).toStdString(), previewSize).image;
        } catch (const std::exception&) {
            // A file that is no readable picture shows no preview.
        }
    }
    if (image.isNull())
        m_preview->clear();
    else
        m_preview->setPixmap(QPixmap::fromImage(image));
}

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return entries.join(u";;");
}

} // namespace quelmora::app
