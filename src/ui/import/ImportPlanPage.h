#pragma once

#include "import/Plan.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

namespace quelmora::ui {

class ImportPlanModel;
class ImportStatusFilter;
class ImportThumbnails;

// The import dialog's preview of a plan, shown while it is chosen and while it runs: the status filter, the
// choice for every product that has a picture, the counts, and the table of files with their thumbnails.
class ImportPlanPage final : public QWidget {
    Q_OBJECT
public:
    explicit ImportPlanPage(QWidget* parent);
    ~ImportPlanPage() override;

    // Shows `plan`, which the page keeps and the user's choices change.
    void showPlan(import::Plan plan);
    const import::Plan& plan() const noexcept { return m_plan; }
    // While the plan is being run, or after, it cannot change.
    void setChangeable(bool changeable);

    QComboBox* statusFilter; // "Todas as situações" and each status found, with its count
    QCheckBox* replaceExisting;
    QLabel* statusCounts;
    QTableView* planView;

signals:
    // What "Importar" would write changed: whether it would write anything.
    void writesChanged(bool anyToWrite);

private:
    void showCounts();
    void filterByStatus();

    import::Plan m_plan;
    ImportThumbnails* m_thumbnails;
    ImportStatusFilter* m_filter;
    ImportPlanModel* m_model = nullptr;
};

} // namespace quelmora::ui
