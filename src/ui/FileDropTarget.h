#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

namespace quelmora::ui {

// Lets files and folders be dropped onto a control: a drag that carries local files and folders only is
// accepted as a copy, any other drag is left to the control. It belongs to the control.
class FileDropTarget final : public QObject {
    Q_OBJECT
public:
    explicit FileDropTarget(QWidget* control);

signals:
    // The dropped files and folders, by their local paths.
    void dropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quelmora::ui
