#pragma once

#include "app/Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quelmora::test {

// Dialogs that show nothing: they record every message box and answer the picture-open dialog from a queue
// (cancel when the queue is empty or the answer is empty), and the import's folder chooser, the report and
// picture save dialogs and the questions (yes/no, or an action offered) from queues of their own.
class RecordingDialogs final : public app::Dialogs {
public:
    struct Message {
        QString text;
        QString caption;
        app::MessageIcon icon;
    };

    void messageBox(const QString& text, const QString& caption, app::MessageIcon icon) override {
        messages.push_back({text, caption, icon});
        if (whileShown)
            std::exchange(whileShown, {})();
    }
    std::optional<QString> openPicture(const QString& filter) override {
        pictureFilters.push_back(filter);
        if (whileChoosing)
            std::exchange(whileChoosing, {})();
        if (pictureAnswers.empty())
            return std::nullopt;
        const QString answer = pictureAnswers.front();
        pictureAnswers.pop_front();
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    }

    std::optional<app::ImportFolderChoice> chooseImportFolder() override {
        ++folderChoosers;
        if (folderAnswers.empty())
            return std::nullopt;
        const auto answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }
    std::optional<QString> saveImportReport(const QString& suggested) override {
        reportSuggestions.push_back(suggested);
        if (reportAnswers.empty())
            return std::nullopt;
        const QString answer = reportAnswers.front();
        reportAnswers.pop_front();
        return answer;
    }

    std::optional<QString> savePicture(const QString& suggested) override {
        pictureSaveSuggestions.push_back(suggested);
        if (pictureSaveAnswers.empty())
            return std::nullopt;
        const QString answer = pictureSaveAnswers.front();
        pictureSaveAnswers.pop_front();
        return answer;
    }
    bool askYesNo(const QString& text, const QString& caption) override {
        questions.push_back({text, caption, app::MessageIcon::None});
        if (questionAnswers.empty())
            return false;
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }

    // Recorded among the questions and answered from the same queue; "Não perguntar de novo" is ticked with
    // a "Sim" when the test says so.
    app::GoOnAnswer askToGoOn(const QString& text, const QString& caption) override {
        const bool goesOn = askYesNo(text, caption);
        return {goesOn, goesOn && stopsAskingWhenGoingOn};
    }

    // Recorded among the questions, with the action offered, and answered from the same queue.
    bool offerAction(const QString& text, const QString& caption, const QString& action) override {
        offeredActions.push_back(action);
        return askYesNo(text, caption);
    }

    std::vector<Message> messages;
    std::vector<QString> pictureFilters;
    std::deque<QString> pictureAnswers; // an empty answer cancels
    int folderChoosers = 0;
    std::deque<std::optional<app::ImportFolderChoice>> folderAnswers; // nothing cancels
    std::vector<QString> reportSuggestions;
    std::deque<QString> reportAnswers; // cancel when empty
    std::vector<QString> pictureSaveSuggestions;
    std::deque<QString> pictureSaveAnswers; // cancel when empty
    std::vector<Message> questions;
    std::deque<bool> questionAnswers; // "Não" (or "Cancelar") when empty
    bool stopsAskingWhenGoingOn = false;
    QStringList offeredActions;
    // Runs once, while the next message box is up, as the events that reach the program during a modal box.
    std::function<void()> whileShown;
    // Runs once, while the next picture-open dialog is up.
    std::function<void()> whileChoosing;
};

} // namespace quelmora::test
