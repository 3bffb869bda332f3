/*
 * Watches a control's drag events through an event filter and emits the local paths when a drag is
 * dropped.
 */
#include "ui/FileDropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace quelmora::ui {
namespace {

// The local paths a drag carries; nothing when it carries anything else as well.
QStringList localPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    // One URL that is not local rejects the whole drag: two files and a web link give an empty
    // list.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

FileDropTarget::FileDropTarget(QWidget* control)
    : QObject(control) {
    control->setAcceptDrops(true);
    control->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localPaths(drop->mimeData());
        if (paths.isEmpty())
            break;
        // Setting the action before accept() makes the drop a copy even when the source proposes a
        // move.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop)
            emit dropped(paths);
        // Returning true keeps the event from the control's own drop handling.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quelmora::ui
