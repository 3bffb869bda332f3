#pragma once

#include "app/SilentAbort.h"

#include <QString>
#include <exception>
#include <utility>

namespace quelmora::app {

class Dialogs;

// The application object: the program's title, the end request and the default error report.
class Application {
public:
    Application(Dialogs& dialogs, QString title);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const QString& title() const noexcept { return m_title; }
    Dialogs& dialogs() const noexcept { return m_dialogs; }

    // Asks the message loop to end and returns at once. The request is queued, so that it also ends a loop
    // that has not started yet, as soon as it starts.
    void terminate();
    bool isTerminating() const noexcept { return m_terminating; }

    // The default error report: a box captioned with the title, one OK button and the error icon. A silent
    // abort is not shown.
    void reportException(const std::exception& error) const;

    // Runs an event handler so that no exception leaves it: what it raises goes to the default error report.
    template <typename Handler> void guarded(Handler&& handler) const noexcept {
        try {
            std::forward<Handler>(handler)();
        } catch (const std::exception& error) {
            reportException(error);
        }
    }

private:
    Dialogs& m_dialogs;
    QString m_title;
    bool m_terminating = false;
};

} // namespace quelmora::app
