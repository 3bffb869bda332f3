#pragma once

#include "import/Plan.h"

#include <QAbstractTableModel>

namespace quelmora::ui {

class ImportThumbnails;

// The import preview's table over a plan: one row per file, in the plan's order. The tick box and, for a
// product that has a picture, the action (substituir / ignorar) change the plan; nothing else does.
class ImportPlanModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, File, Thumbnail, Code, Description, Match, Status, Action, ColumnCount };
    // The row's status as an int, for filtering.
    static constexpr int statusRole = Qt::UserRole;

    ImportPlanModel(import::Plan& plan, ImportThumbnails& thumbnails, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The choice for every product that has a picture, where a row does not choose for itself.
    void setReplaceExisting(bool replace);
    // While the plan is being run it cannot change.
    void setChangeable(bool changeable);

private:
    QVariant thumbnail(const import::PlanRow& row, int rowNumber) const;
    void rowChanged(int row);

    import::Plan& m_plan;
    ImportThumbnails& m_thumbnails;
    bool m_changeable = true;
};

} // namespace quelmora::ui
