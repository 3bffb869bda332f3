/*
 * Shows the outcome of a run or an undo as a read-only table under a summary and an optional
 * notice. showResults replaces the table and the summary together, while showNotice works on its
 * own, so a caller that shows new results must also renew or empty the notice.
 */
#include "ui/import/ImportReportPage.h"

#include "ui/Palette.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelmora::ui {

ImportReportPage::ImportReportPage(QWidget* parent)
    : QWidget(parent)
    , summary(new QLabel(this))
    , stopNotice(new QLabel(this))
    , results(new QTableWidget(0, 4, this)) {
    summary->setWordWrap(true);
    QPalette colours = stopNotice->palette();
    colours.setColor(QPalette::WindowText, warningColour());
    stopNotice->setPalette(colours);
    stopNotice->setWordWrap(true);
    // Hidden until showNotice gets a text, so it takes no room in the layout.
    stopNotice->hide();
    results->setHorizontalHeaderLabels({QStringLiteral("arquivo"), QStringLiteral("código"),
                                        QStringLiteral("resultado"), QStringLiteral("mensagem")});
    results->verticalHeader()->hide();
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results->horizontalHeader()->setStretchLastSection(true);
    results->verticalHeader()->setDefaultSectionSize(results->fontMetrics().height() + 6);
    results->setColumnWidth(0, 230);
    results->setColumnWidth(2, 150);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(summary);
    layout->addWidget(stopNotice);
    layout->addWidget(results, 1);
}

void ImportReportPage::showResults(const std::vector<ResultLine>& lines, const QString& summaryText) {
    // Removes the old cells but keeps the column headers set in the constructor.
    results->clearContents();
    // The rows must exist before setItem can place anything in them. Each line must hold at least
    // as many texts as the table has columns, which is four; the table takes ownership of the
    // items.
    results->setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < results->rowCount(); ++row)
        for (int column = 0; column < results->columnCount(); ++column)
            results->setItem(
                row, column,
                new QTableWidgetItem(lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]));
    summary->setText(summaryText);
}

void ImportReportPage::showNotice(const QString& text) {
    stopNotice->setText(text);
    // An empty text hides the label, which also clears a notice left from earlier results.
    stopNotice->setVisible(!text.isEmpty());
}

} // namespace quelmora::ui
