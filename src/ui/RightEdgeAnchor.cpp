/*
 * Filters the parent's events to refit the control on each resize, after a first fit in the
 * constructor, so the control needs its parent beforehand.
 */
#include "ui/RightEdgeAnchor.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace quelmora::ui {

RightEdgeAnchor::RightEdgeAnchor(QWidget* control, int rightMargin)
    : QObject(control)
    , m_control(control)
    , m_rightMargin(rightMargin) {
    control->parentWidget()->installEventFilter(this);
    reachTheRightEdge();
}

bool RightEdgeAnchor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_control->parentWidget() && event->type() == QEvent::Resize)
        reachTheRightEdge();
    return QObject::eventFilter(watched, event);
}

void RightEdgeAnchor::reachTheRightEdge() {
    // Parent 500 wide, x 20, margin 10: width 470. A narrower parent stops at 0.
    const int width = m_control->parentWidget()->width() - m_control->x() - m_rightMargin;
    m_control->resize(std::max(0, width), m_control->height());
}

} // namespace quelmora::ui
