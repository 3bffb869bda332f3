#pragma once

#include <QObject>

class QWidget;

namespace quelmora::ui {

// Keeps a control on a panel without a layout reaching from where it is placed to the panel's right edge,
// less a margin, whatever width the panel takes (the window maximised). It belongs to the control.
class RightEdgeAnchor : public QObject {
    Q_OBJECT

public:
    RightEdgeAnchor(QWidget* control, int rightMargin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reachTheRightEdge();

    QWidget* m_control;
    int m_rightMargin;
};

} // namespace quelmora::ui
