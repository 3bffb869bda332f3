#include "barcode/BarCandidates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <numbers>

namespace quelmora::barcode {
namespace {

// The picture is looked at in square cells; the edges of each cell are summed into its structure tensor,
// whose dominant direction is the way the cell's edges face and whose coherence says how much they agree.
constexpr int cellSize = 8;
// A cell belongs to bars when its mean squared gradient is at least this (grey levels squared) ...
constexpr double minBarEnergy = 250;
// ... and its edges face one way this much (1: all parallel, 0: every way alike).
constexpr double minBarCoherence = 0.55;
// Neighbouring bar cells are one patch when their directions differ by less than this (radians).
constexpr double maxTurnBetweenCells = 12 * std::numbers::pi / 180;
// Patches of fewer cells are too small to hold a readable barcode.
constexpr std::size_t minPatchCells = 5;

struct Tensor {
    double xx = 0, yy = 0, xy = 0;

    Tensor& operator+=(const Tensor& other) {
        xx += other.xx;
        yy += other.yy;
        xy += other.xy;
        return *this;
    }
    double energy() const { return xx + yy; }
    double coherence() const {
        const double sum = energy();
        return sum > 0 ? std::hypot(xx - yy, 2 * xy) / sum : 0;
    }
    // Twice the direction the edges face, so that opposite gradients agree.
    double doubledDirection() const { return std::atan2(2 * xy, xx - yy); }
};

class CellGrid {
public:
    CellGrid(int columns, int rows)
        : m_columns(columns)
        , m_rows(rows)
        , m_cells(static_cast<std::size_t>(columns) * rows) {}
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    bool contains(int column, int row) const {
        return column >= 0 && row >= 0 && column < m_columns && row < m_rows;
    }
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * m_columns + column;
    }
    Tensor& at(int column, int row) { return m_cells[index(column, row)]; }
    const Tensor& at(int column, int row) const { return m_cells[index(column, row)]; }

private:
    int m_columns;
    int m_rows;
    std::vector<Tensor> m_cells;
};

CellGrid cellTensors(const QImage& grey) {
    CellGrid grid(grey.width() / cellSize, grey.height() / cellSize);
    for (int y = 1; y + 1 < grid.rows() * cellSize && y + 1 < grey.height(); ++y) {
        const std::uint8_t* above = grey.constScanLine(y - 1);
        const std::uint8_t* line = grey.constScanLine(y);
        const std::uint8_t* below = grey.constScanLine(y + 1);
        for (int column = 0; column < grid.columns(); ++column) {
            std::int64_t xx = 0, yy = 0, xy = 0;
            const int first = std::max(column * cellSize, 1);
            const int end = std::min((column + 1) * cellSize, grey.width() - 1);
            for (int x = first; x < end; ++x) {
                const std::int64_t gx = line[x + 1] - line[x - 1];
                const std::int64_t gy = below[x] - above[x];
                xx += gx * gx;
                yy += gy * gy;
                xy += gx * gy;
            }
            Tensor& cell = grid.at(column, y / cellSize);
            cell += Tensor{static_cast<double>(xx), static_cast<double>(yy), static_cast<double>(xy)};
        }
    }
    return grid;
}

// Each cell's tensor summed with its eight neighbours': a cell inside a wide bar, which has no edge of its
// own, takes the direction of the bars around it.
CellGrid smoothed(const CellGrid& cells) {
    CellGrid out(cells.columns(), cells.rows());
    for (int row = 0; row < cells.rows(); ++row)
        for (int column = 0; column < cells.columns(); ++column)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (cells.contains(column + dx, row + dy))
                        out.at(column, row) += cells.at(column + dx, row + dy);
    return out;
}

bool isBarCell(const Tensor& tensor) {
    constexpr double pixelsSummed = 9.0 * cellSize * cellSize;
    return tensor.energy() >= minBarEnergy * pixelsSummed && tensor.coherence() >= minBarCoherence;
}

double turnBetween(double doubledA, double doubledB) {
    const double difference = std::remainder(doubledA - doubledB, 2 * std::numbers::pi);
    return std::abs(difference) / 2;
}

struct Patch {
    std::vector<std::pair<int, int>> cells;
    Tensor sum;
};

// Bar cells joined to their neighbours of about the same direction.
std::vector<Patch> barPatches(const CellGrid& tensors) {
    std::vector<bool> isBar(static_cast<std::size_t>(tensors.columns()) * tensors.rows());
    for (int row = 0; row < tensors.rows(); ++row)
        for (int column = 0; column < tensors.columns(); ++column)
            isBar[tensors.index(column, row)] = isBarCell(tensors.at(column, row));
    std::vector<bool> taken(isBar.size());
    std::vector<Patch> patches;
    for (int row = 0; row < tensors.rows(); ++row) {
        for (int column = 0; column < tensors.columns(); ++column) {
            if (!isBar[tensors.index(column, row)] || taken[tensors.index(column, row)])
                continue;
            Patch patch;
            std::deque<std::pair<int, int>> waiting{{column, row}};
            taken[tensors.index(column, row)] = true;
            while (!waiting.empty()) {
                const auto [c, r] = waiting.front();
                waiting.pop_front();
                patch.cells.emplace_back(c, r);
                patch.sum += tensors.at(c, r);
                const double direction = tensors.at(c, r).doubledDirection();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nc = c + dx;
                        const int nr = r + dy;
                        if (!tensors.contains(nc, nr) || taken[tensors.index(nc, nr)] ||
                            !isBar[tensors.index(nc, nr)] ||
                            turnBetween(direction, tensors.at(nc, nr).doubledDirection()) >
                                maxTurnBetweenCells)
                            continue;
                        taken[tensors.index(nc, nr)] = true;
                        waiting.emplace_back(nc, nr);
                    }
                }
            }
            if (patch.cells.size() >= minPatchCells)
                patches.push_back(std::move(patch));
        }
    }
    return patches;
}

BarCandidate candidateOf(const Patch& patch) {
    const double across = patch.sum.doubledDirection() / 2;
    const QPointF u(std::cos(across), std::sin(across));
    const QPointF v(-u.y(), u.x());
    constexpr double far = std::numeric_limits<double>::infinity();
    double uMin = far, uMax = -far, vMin = far, vMax = -far;
    for (const auto& [column, row] : patch.cells) {
        const QPointF centre((column + 0.5) * cellSize, (row + 0.5) * cellSize);
        const double pu = QPointF::dotProduct(centre, u);
        const double pv = QPointF::dotProduct(centre, v);
        uMin = std::min(uMin, pu);
        uMax = std::max(uMax, pu);
        vMin = std::min(vMin, pv);
        vMax = std::max(vMax, pv);
    }
    BarCandidate candidate;
    candidate.centre = u * ((uMin + uMax) / 2) + v * ((vMin + vMax) / 2);
    candidate.across = across;
    candidate.length = uMax - uMin + cellSize;
    candidate.height = vMax - vMin + cellSize;
    candidate.evidence = patch.sum.energy() * patch.sum.coherence();
    return candidate;
}

} // namespace

std::vector<BarCandidate> findBarCandidates(const QImage& grey) {
    std::vector<BarCandidate> candidates;
    for (const Patch& patch : barPatches(smoothed(cellTensors(grey))))
        candidates.push_back(candidateOf(patch));
    std::sort(candidates.begin(), candidates.end(),
              [](const BarCandidate& a, const BarCandidate& b) { return a.evidence > b.evidence; });
    if (candidates.size() > maxBarCandidates)
        candidates.resize(maxBarCandidates);
    return candidates;
}

} // namespace quelmora::barcode
