/*
 * Stacks a stage text, a progress bar and a pace line, and switches which of them show as the work
 * moves on. showBusy and showRunStarting bring the bar into view, while showCount and
 * showRunProgress only change its figures; after showDone has hidden it, one of the first two must
 * be called before counts can be seen again.
 */
#include "ui/import/ImportProgressPanel.h"

#include "ui/Palette.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quelmora::ui {

ImportProgressPanel::ImportProgressPanel(QWidget* parent)
    : QWidget(parent)
    , m_stageText(new QLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_progressLine(new QLabel(this)) {
    m_stageText->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* part : {static_cast<QWidget*>(m_stageText), static_cast<QWidget*>(m_progressBar),
                          static_cast<QWidget*>(m_progressLine)})
        layout->addWidget(part);
}

void ImportProgressPanel::showBusy(const QString& text) {
    m_stageText->setText(text);
    // An empty range makes QProgressBar show a moving busy indicator instead of a share done.
    m_progressBar->setRange(0, 0);
    m_progressBar->show();
    m_progressLine->hide();
}

void ImportProgressPanel::showCount(std::size_t done, std::size_t total, const QString& text) {
    // The range is set before the value, because QProgressBar ignores a value outside its current
    // range.
    m_progressBar->setRange(0, static_cast<int>(total));
    m_progressBar->setValue(static_cast<int>(done));
    m_stageText->setText(text);
}

void ImportProgressPanel::showRunStarting(const QString& text) {
    m_stageText->setText(text);
    // A range of 0 to 1 at value 0 draws an empty bar, where 0 to 0 would look busy; the first
    // showRunProgress puts in the real total.
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(0);
    m_progressLine->clear();
    m_progressBar->show();
    m_progressLine->show();
}

void ImportProgressPanel::showRunProgress(const import::RunProgress& progress, const QString& line) {
    m_progressBar->setRange(0, static_cast<int>(progress.filesTotal));
    m_progressBar->setValue(static_cast<int>(progress.filesDone));
    m_progressLine->setText(line);
}

void ImportProgressPanel::showText(const QString& text) {
    m_stageText->setText(text);
}

void ImportProgressPanel::showDone(const QString& text) {
    m_stageText->setText(text);
    m_progressBar->hide();
    m_progressLine->hide();
}

void ImportProgressPanel::showFailure(const QString& message) {
    showDone(message);
    // Starting from the label's own palette changes the text colour and keeps its other colours.
    QPalette colours = m_stageText->palette();
    colours.setColor(QPalette::WindowText, warningColour());
    m_stageText->setPalette(colours);
}

} // namespace quelmora::ui
