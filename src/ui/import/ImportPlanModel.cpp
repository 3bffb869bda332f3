/*
 * Presents an import plan as a table and writes the user's choices back into it. The model works
 * on references to the plan and the thumbnail store, so both must stay alive while anything reads
 * it. Reads go through data, which answers by role and column; a change must first be allowed by
 * flags, then setData alters the plan's row and rowChanged announces it. Thumbnails may come later
 * than the row: the cell stays empty until the decoded signal names its row and the view asks
 * again.
 */
#include "ui/import/ImportPlanModel.h"

#include "import/ImportReport.h"
#include "import/ReportText.h"
#include "ui/import/ImportText.h"
#include "ui/import/ImportThumbnails.h"

#include <QFile>
#include <QStringList>
#include <array>

namespace quelmora::ui {
namespace {

// How the name found its product (or products), and whether only once a copy suffix was taken off.
QString howMatched(const import::FileMatch& match) {
    // The early return also protects front() below, which must not be called on an empty list.
    if (match.candidates.empty())
        return {};
    // Only the first candidate's way is shown, even when the name found several products.
    QString way = importText(import::reportText(match.candidates.front().way));
    if (match.throughCopySuffix)
        way += QStringLiteral(", ") + importText(import::throughCopySuffixText);
    return way;
}

// The product a row found; every candidate of a name that found several.
QVariant codeOf(const import::Plan& plan, const import::PlanRow& row) {
    // A single product's code goes out as a number, so sorting puts 9 before 10; several
    // candidates become one text such as "9, 10".
    if (const import::ProductKeys* product = plan.productOf(row))
        return product->code;
    QStringList codes;
    for (const import::Candidate& candidate : row.match.candidates)
        codes << QString::number(candidate.code);
    return codes.isEmpty() ? QVariant() : QVariant(codes.join(QStringLiteral(", ")));
}

// The status; a conflict names the product whose barcode the picture shows, beside the one its name found.
QString statusText(const import::PlanRow& row) {
    QString status = importText(import::reportText(row.status));
    if (row.status != import::RowStatus::Conflict)
        return status;
    // Relies on a Conflict row having photoShows set, since it is dereferenced here without a
    // test.
    return QStringLiteral("%1: a foto mostra o produto %2").arg(status).arg(row.match.photoShows->code);
}

// The order must follow the Column enum, because headerData uses the section number as the index
// here.
constexpr std::array<const char*, ImportPlanModel::ColumnCount> titles{
    "", "arquivo", "miniatura", "código", "descrição", "correspondência", "situação", "ação"};

} // namespace

ImportPlanModel::ImportPlanModel(import::Plan& plan, ImportThumbnails& thumbnails, QObject* parent)
    : QAbstractTableModel(parent)
    , m_plan(plan)
    , m_thumbnails(thumbnails) {
    // The row in the signal is the one thumbnail() passed when it asked, so it is a row of this
    // model and not of a sorted or filtered view. Only the decoration of that one cell is
    // announced as changed.
    connect(&m_thumbnails, &ImportThumbnails::decoded, this, [this](int row) {
        const QModelIndex cell = index(row, Thumbnail);
        emit dataChanged(cell, cell, {Qt::DecorationRole});
    });
}

int ImportPlanModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent must give 0 here and in columnCount.
    return parent.isValid() ? 0 : static_cast<int>(m_plan.rows.size());
}

int ImportPlanModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportPlanModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const import::PlanRow& row = m_plan.rows.at(static_cast<std::size_t>(index.row()));
    // Answered before the column is looked at, so the filter can ask any cell of the row for its
    // status.
    if (role == statusRole)
        return static_cast<int>(row.status);
    const bool importable = import::isImportable(row.status);
    switch (index.column()) {
    case Tick:
        // A row that cannot be imported returns no check state at all, so the view draws no box
        // for it.
        if (role == Qt::CheckStateRole && importable)
            return row.ticked ? Qt::Checked : Qt::Unchecked;
        break;
    case File:
        if (role == Qt::DisplayRole)
            return shownFileName(row.file.path);
        if (role == Qt::ToolTipRole)
            return QFile::decodeName(row.file.path.c_str());
        break;
    case Thumbnail:
        if (role == Qt::DecorationRole)
            return thumbnail(row, index.row());
        break;
    case Code:
        if (role == Qt::DisplayRole)
            return codeOf(m_plan, row);
        break;
    case Description:
        if (role == Qt::DisplayRole)
            return importText(m_plan.descriptionOf(row));
        break;
    case Match:
        if (role == Qt::DisplayRole)
            return howMatched(row.match);
        break;
    case Status:
        if (role == Qt::DisplayRole)
            return statusText(row);
        if (role == Qt::ToolTipRole) {
            const std::string note = import::statusNote(m_plan, row);
            return note.empty() ? QVariant() : QVariant(QString::fromStdString(note));
        }
        break;
    case Action:
        if (role == Qt::DisplayRole)
            return importText(import::reportText(m_plan.actionOf(row)));
        // The row's own choice wins over the one for all: with replace unset and replaceExisting
        // true the editor starts at true, with replace set to false it starts at false.
        if (role == Qt::EditRole && row.status == import::RowStatus::HasPicture)
            return row.replace.value_or(m_plan.replaceExisting);
        break;
    default:
        break;
    }
    return {};
}

QVariant ImportPlanModel::thumbnail(const import::PlanRow& row, int rowNumber) const {
    // Leaving here keeps files that are not pictures, or are too large, from ever being handed to
    // the thumbnail store.
    if (!import::isPicture(row.file.kind) || row.status == import::RowStatus::TooLarge)
        return {};
    // Where the picture showed barcodes, the thumbnail shows where they are.
    std::vector<ImportThumbnails::Outline> outlines;
    for (const barcode::ProductBarcode& shown : row.photo.barcodes)
        outlines.push_back(shown.place);
    // A missing pixmap and a null one both leave the cell empty.
    const auto pixmap = m_thumbnails.thumbnail(rowNumber, row.file.path, outlines);
    return pixmap && !pixmap->isNull() ? QVariant(*pixmap) : QVariant();
}

bool ImportPlanModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Asking flags keeps the rules in one place: an invalid index, a plan that is not changeable
    // and a cell without a choice are all refused before the row is looked up.
    if (!(flags(index) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)))
        return false;
    import::PlanRow& row = m_plan.rows.at(static_cast<std::size_t>(index.row()));
    // The role must fit the column, or nothing changes and no signal goes out. Only Checked ticks
    // the row; a partial check counts as unticked.
    if (index.column() == Tick && role == Qt::CheckStateRole)
        row.ticked = static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked;
    else if (index.column() == Action && role == Qt::EditRole)
        row.replace = value.toBool();
    else
        return false;
    rowChanged(index.row());
    return true;
}

Qt::ItemFlags ImportPlanModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // With changes off the base flags remain, so rows can still be selected and read while a run
    // is under way.
    if (!index.isValid() || !m_changeable)
        return flags;
    const import::RowStatus status = m_plan.rows.at(static_cast<std::size_t>(index.row())).status;
    if (index.column() == Tick && import::isImportable(status))
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == Action && status == import::RowStatus::HasPicture)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ImportPlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The range test must come before the array lookup; row headers and other roles get Qt's
    // default answer.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(titles.at(static_cast<std::size_t>(section)));
}

void ImportPlanModel::setReplaceExisting(bool replace) {
    // Rows that made their own choice keep it, because this value is read only where theirs is
    // unset. The whole Action column is announced, except for an empty plan, which has no first or
    // last cell to name.
    m_plan.replaceExisting = replace;
    if (!m_plan.rows.empty())
        emit dataChanged(index(0, Action), index(rowCount() - 1, Action));
}

void ImportPlanModel::setChangeable(bool changeable) {
    // No signal is needed, since flags reads this value each time it is called.
    m_changeable = changeable;
}

void ImportPlanModel::rowChanged(int row) {
    // The whole row is announced, from the first column to the last, because the action shown is
    // worked out from the row's choices and can change with the tick.
    emit dataChanged(index(row, Tick), index(row, Action));
}

} // namespace quelmora::ui
