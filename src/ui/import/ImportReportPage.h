#pragma once

#include "ui/import/ImportTableText.h"

#include <QWidget>
#include <vector>

class QLabel;
class QTableWidget;

namespace quelmora::ui {

// The import dialog's page after a run: its summary, a notice when it stopped early, and the result of each
// file; after an undo, the undo's of each product.
class ImportReportPage final : public QWidget {
    Q_OBJECT
public:
    explicit ImportReportPage(QWidget* parent);

    void showResults(const std::vector<ResultLine>& lines, const QString& summaryText);
    // Shown under the summary while it has a text.
    void showNotice(const QString& text);

    QLabel* summary;
    QLabel* stopNotice;
    QTableWidget* results;
};

} // namespace quelmora::ui
