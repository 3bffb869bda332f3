#pragma once

#include <QString>
#include <optional>

namespace quelmora::app {

enum class MessageIcon { None, Warning, Error };

// The folder the picture import reads, and whether its subfolders are read too.
struct ImportFolderChoice {
    QString folder;
    bool includeSubfolders = true;
};

// The answer to a question that goes on by default: whether the user goes on, and whether they ticked "Não
// perguntar de novo" as they did.
struct GoOnAnswer {
    bool goesOn = false;
    bool stopsAsking = false;
};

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
    // The folder chooser of the picture import, with its "incluir subpastas" box. Nothing when the user
    // cancels, which is also the answer of dialogs that do not offer it.
    virtual std::optional<ImportFolderChoice> chooseImportFolder() { return std::nullopt; }
    // The save dialog of an import's report, offering `suggested`. Nothing when the user cancels, which is
    // also the answer of dialogs that do not offer it.
    virtual std::optional<QString> saveImportReport(const QString& suggested) {
        static_cast<void>(suggested);
        return std::nullopt;
    }
    // The save dialog of a stored picture's file, offering the file name `suggested`. Nothing when the user
    // cancels, which is also the answer of dialogs that do not offer it.
    virtual std::optional<QString> savePicture(const QString& suggested) {
        static_cast<void>(suggested);
        return std::nullopt;
    }
    // A question answered "Sim" (true) or "Não" (false); "Não" is also the answer of dialogs that do not ask.
    virtual bool askYesNo(const QString& text, const QString& caption) {
        static_cast<void>(text);
        static_cast<void>(caption);
        return false;
    }
    // A question whose Enter key goes on ("Sim" is the default: nothing is lost either way), offering "Não
    // perguntar de novo". Dialogs that do not offer it answer as askYesNo does.
    virtual GoOnAnswer askToGoOn(const QString& text, const QString& caption) {
        return {askYesNo(text, caption), false};
    }
    // A warning that offers one way on: true when the user takes the button `action` ("Reduzir e salvar"),
    // false for "Cancelar", which is also the answer of dialogs that do not offer it.
    virtual bool offerAction(const QString& text, const QString& caption, const QString& action) {
        static_cast<void>(text);
        static_cast<void>(caption);
        static_cast<void>(action);
        return false;
    }
};

} // namespace quelmora::app
