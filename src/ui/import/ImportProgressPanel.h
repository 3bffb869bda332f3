#pragma once

#include "import/ImportRun.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quelmora::ui {

// The top of the import dialog, over every stage: what is happening, and while work is under way its
// progress bar (and a run's pace on a line of its own).
class ImportProgressPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ImportProgressPanel(QWidget* parent);

    // Work whose length is not known yet.
    void showBusy(const QString& text);
    void showCount(std::size_t done, std::size_t total, const QString& text);
    // A run about to write its first file.
    void showRunStarting(const QString& text);
    void showRunProgress(const import::RunProgress& progress, const QString& line);
    // Changes the text alone, while the work goes on.
    void showText(const QString& text);
    // No work under way.
    void showDone(const QString& text);
    void showFailure(const QString& message);

private:
    QLabel* m_stageText;
    QProgressBar* m_progressBar;
    QLabel* m_progressLine;
};

} // namespace quelmora::ui
