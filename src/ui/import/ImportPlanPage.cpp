/*
 * Builds the preview page and owns the plan it shows. showPlan moves the plan in, lays a model
 * over it and sets the filter over that model, so the table only ever sees the filtered and sorted
 * rows. An edit in the table travels back through the filter and the model into the page's plan;
 * the model's dataChanged then runs showCounts, which rewrites the counts and signals whether
 * anything would be written. Until showPlan has run there is no model, which is why the handlers
 * test for it.
 */
#include "ui/import/ImportPlanPage.h"

#include "ui/import/ImportActionDelegate.h"
#include "ui/import/ImportPlanModel.h"
#include "ui/import/ImportStatusFilter.h"
#include "ui/import/ImportTableText.h"
#include "ui/import/ImportThumbnails.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

namespace quelmora::ui {
namespace {

// Sets the size of the thumbnails, the view's icons, the row height (48 + 4 = 52) and the
// thumbnail column's width (64 + 8 = 72), so these change together.
constexpr QSize thumbnailSize(64, 48);

} // namespace

ImportPlanPage::ImportPlanPage(QWidget* parent)
    : QWidget(parent)
    , statusFilter(new QComboBox(this))
    , replaceExisting(new QCheckBox(QStringLiteral("Substituir as imagens existentes"), this))
    , statusCounts(new QLabel(this))
    , planView(new QTableView(this))
    , m_thumbnails(new ImportThumbnails(thumbnailSize, this))
    , m_filter(new ImportStatusFilter(this)) {
    statusFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    statusCounts->setWordWrap(true);
    planView->setModel(m_filter);
    planView->setItemDelegateForColumn(ImportPlanModel::Action, new ImportActionDelegate(planView));
    planView->setIconSize(thumbnailSize);
    planView->verticalHeader()->hide();
    planView->verticalHeader()->setDefaultSectionSize(thumbnailSize.height() + 4);
    planView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Any click or key may open an editor, but only in cells the model's flags mark as editable.
    planView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Must come before sorting is enabled, which sorts at once by the indicator's column; -1 means
    // none, so the rows start in the plan's order.
    planView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    planView->setSortingEnabled(true);
    planView->horizontalHeader()->setStretchLastSection(true);
    // A thumbnail asked for by a row scrolled away is not decoded.
    connect(planView->verticalScrollBar(), &QScrollBar::valueChanged, m_thumbnails,
            &ImportThumbnails::dropWaiting);
    // After a sort other rows lie in view, so requests still waiting may be for rows no longer
    // shown.
    connect(m_filter, &QAbstractItemModel::layoutChanged, m_thumbnails, &ImportThumbnails::dropWaiting);

    // The status filter and the choice for all, on one line.
    auto* choicesLine = new QWidget(this);
    auto* choices = new QHBoxLayout(choicesLine);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->addWidget(new QLabel(QStringLiteral("Mostrar:"), choicesLine));
    choices->addWidget(statusFilter);
    choices->addSpacing(16);
    choices->addWidget(replaceExisting);
    choices->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(choicesLine);
    layout->addWidget(statusCounts);
    layout->addWidget(planView, 1);

    connect(statusFilter, &QComboBox::currentIndexChanged, this, &ImportPlanPage::filterByStatus);
    connect(replaceExisting, &QCheckBox::toggled, this, [this](bool replace) {
        if (m_model)
            m_model->setReplaceExisting(replace);
    });
}

ImportPlanPage::~ImportPlanPage() {
    // The plan goes with the page's members, before the children that show it: nothing reads it meanwhile.
    m_filter->setSourceModel(nullptr);
}

void ImportPlanPage::showPlan(import::Plan plan) {
    // The plan must be in place before the model is made, since the model refers to this member
    // and not to the argument.
    m_plan = std::move(plan);
    m_model = new ImportPlanModel(m_plan, *m_thumbnails, this);
    m_filter->setSourceModel(m_model);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ImportPlanPage::showCounts);
    // One width for each column, in the enum's order. They are applied after the filter has its
    // source, because the header has no sections to size before that.
    const std::array<int, ImportPlanModel::ColumnCount> widths{
        24, 170, thumbnailSize.width() + 8, 60, 220, 170, 130, 90};
    for (int column = 0; column < ImportPlanModel::ColumnCount; ++column)
        planView->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    // If this flips the box, its toggled signal only writes the same value back into the plan.
    replaceExisting->setChecked(m_plan.replaceExisting);

    // Clearing and refilling would move the current index and run filterByStatus on a half-built
    // list. The first entry added becomes the current one, which is the choice for all rows.
    statusFilter->blockSignals(true);
    statusFilter->clear();
    for (const StatusChoice& choice : statusChoices(m_plan))
        statusFilter->addItem(choice.text, choice.status);
    statusFilter->blockSignals(false);
    showCounts();
}

void ImportPlanPage::setChangeable(bool changeable) {
    // The table itself stays enabled so that it can be scrolled during a run; the model refuses
    // the edits.
    for (QWidget* choice : {static_cast<QWidget*>(statusFilter), static_cast<QWidget*>(replaceExisting)})
        choice->setEnabled(changeable);
    if (m_model)
        m_model->setChangeable(changeable);
}

// The counts of each status found, and what "Importar" will write.
void ImportPlanPage::showCounts() {
    // Runs on each dataChanged of the model, a decoded thumbnail's included, so writesChanged may
    // repeat the same answer.
    statusCounts->setText(planCountsText(m_plan));
    const PlanWrites writes = planWrites(m_plan);
    emit writesChanged(writes.stores + writes.replaces > 0);
}

void ImportPlanPage::filterByStatus() {
    // The entry for all rows carries -1, which becomes no filter; a value of 0 or more is the
    // status itself.
    const int status = statusFilter->currentData().toInt();
    m_filter->showOnly(status < 0 ? std::nullopt : std::optional(static_cast<import::RowStatus>(status)));
}

} // namespace quelmora::ui
