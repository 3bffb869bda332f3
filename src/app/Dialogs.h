#pragma once

#include <QString>
#include <optional>

namespace quelmora::app {

enum class MessageIcon { None, Warning, Error };

// Every message box and file dialog of the program goes through here, so that a test can answer them and
// read what was shown.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal box with one OK button.
    virtual void messageBox(const QString& text, const QString& caption, MessageIcon icon) = 0;
    // The picture-open dialog. `filter` is written as label|patterns pairs joined by '|', patterns separated
    // by
    // ';'. Returns the chosen file, or nothing when the user cancels.
    virtual std::optional<QString> openPicture(const QString& filter) = 0;
};

} // namespace quelmora::app
