#include "barcode/BarWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quelmora::barcode {
namespace {

// An EAN-13 is 95 modules wide (the narrowest bar or space); the others are narrower, so this errs towards
// finer sampling.
constexpr double modulesAcross = 95;
// Window pixels per module: enough for the reader to tell bar widths 1 to 4 apart.
constexpr double pixelsPerModule = 3;
// Below this many reduced pixels per module, the window looks at the full resolution instead.
constexpr double minReducedPixelsPerModule = 2.4;
// The finest a window samples the full resolution: up to twice its pixels, as bars narrower than that are
// beyond reading.
constexpr double minFullStep = 0.5;
// Room beyond the candidate's ends, as a share of its length, for the quiet zones (up to 11 modules) and for
// bars the candidate's edge cells missed.
constexpr double endRoom = 0.2;
// The window's rows cover the middle of the bars, clear of the digits under them.
constexpr double rowsShareOfHeight = 0.6;
constexpr int maxRows = 32;

double bilinear(const QImage& source, double x, double y) {
    // Pixel centres are at half-integer coordinates.
    x = std::clamp(x - 0.5, 0.0, source.width() - 1.0);
    y = std::clamp(y - 0.5, 0.0, source.height() - 1.0);
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, source.width() - 1);
    const int y1 = std::min(y0 + 1, source.height() - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const std::uint8_t* top = source.constScanLine(y0);
    const std::uint8_t* bottom = source.constScanLine(y1);
    const double upper = top[x0] + (top[x1] - top[x0]) * fx;
    const double lower = bottom[x0] + (bottom[x1] - bottom[x0]) * fx;
    return upper + (lower - upper) * fy;
}

} // namespace

BarWindow::BarWindow(const BarCandidate& candidate, double reduction)
    : m_candidate(candidate)
    , m_reduction(reduction) {
    const double module = candidate.length / modulesAcross;
    m_needsFullResolution = reduction > 1 && module < minReducedPixelsPerModule;
    double step = module / pixelsPerModule;
    if (m_needsFullResolution)
        step = std::max(step, minFullStep / reduction);
    else
        step = std::max(step, 1.0);
    const QPointF across(std::cos(candidate.across), std::sin(candidate.across));
    const QPointF along(-across.y(), across.x());
    m_columns = static_cast<int>(std::ceil(candidate.length * (1 + 2 * endRoom) / step));
    const double rowsHeight = candidate.height * rowsShareOfHeight;
    m_rows = std::clamp(static_cast<int>(rowsHeight / step), 1, maxRows);
    m_across = across * step;
    m_along = along * (rowsHeight / m_rows);
}

QPointF BarWindow::reducedPoint(double column, double row) const {
    return m_candidate.centre + m_across * (column - m_columns / 2.0) + m_along * (row - m_rows / 2.0);
}

QRect BarWindow::fullResolutionBounds() const {
    const double reach = std::hypot(m_columns * std::hypot(m_across.x(), m_across.y()),
                                    m_rows * std::hypot(m_along.x(), m_along.y())) /
                         2 * m_reduction;
    const QPointF centre = m_candidate.centre * m_reduction;
    // One pixel more on each side for the sampling between pixels.
    return QRect(QPoint(static_cast<int>(std::floor(centre.x() - reach)) - 1,
                        static_cast<int>(std::floor(centre.y() - reach)) - 1),
                 QPoint(static_cast<int>(std::ceil(centre.x() + reach)) + 1,
                        static_cast<int>(std::ceil(centre.y() + reach)) + 1));
}

QImage BarWindow::sampledFromReduced(const QImage& reduced) const {
    return sampled(reduced, QPointF(0, 0), 1);
}

QImage BarWindow::sampledFromFull(const QImage& full, QPoint origin) const {
    return sampled(full, QPointF(origin), m_reduction);
}

QImage BarWindow::sampled(const QImage& source, QPointF sourceOrigin, double sourceScale) const {
    QImage window(m_columns, m_rows, QImage::Format_Grayscale8);
    if (window.isNull() || source.isNull())
        return {};
    // Each window pixel averages three samples along the bars, which are alike there, to quieten noise.
    const QPointF spread = m_along * (sourceScale / 3);
    for (int row = 0; row < m_rows; ++row) {
        std::uint8_t* out = window.scanLine(row);
        for (int column = 0; column < m_columns; ++column) {
            const QPointF at = reducedPoint(column + 0.5, row + 0.5) * sourceScale - sourceOrigin;
            const double sum = bilinear(source, at.x() - spread.x(), at.y() - spread.y()) +
                               bilinear(source, at.x(), at.y()) +
                               bilinear(source, at.x() + spread.x(), at.y() + spread.y());
            out[column] = static_cast<std::uint8_t>(std::lround(sum / 3));
        }
    }
    return window;
}

std::array<QPointF, 4> BarWindow::barsBetween(double first, double last) const {
    const QPointF start = reducedPoint(first, m_rows / 2.0);
    const QPointF end = reducedPoint(last + 1, m_rows / 2.0);
    const QPointF up = m_along * (m_candidate.height / 2 / std::hypot(m_along.x(), m_along.y()));
    return {start - up, end - up, end + up, start + up};
}

} // namespace quelmora::barcode
