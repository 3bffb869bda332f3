#pragma once

#include "app/Dialogs.h"

class QWidget;

namespace quelmora::app {

// The dialogs as the desktop shows them: QMessageBox and QFileDialog, over the active window.
class QtDialogs final : public Dialogs {
public:
    void messageBox(const QString& text, const QString& caption, MessageIcon icon) override;
    std::optional<QString> openPicture(const QString& filter) override;
};

// A label|patterns filter in the form QFileDialog reads: "label (pattern pattern)" entries joined by ";;".
QString qtFileFilter(const QString& filter);

} // namespace quelmora::app
