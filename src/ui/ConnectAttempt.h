#pragma once

#include "catalog/Connection.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quelmora::ui {

// The window's connect, made on a thread of its own so that the window never waits on the network: one
// attempt at a time. The window waits for it up to its event's patience, so that a quick connect acts as if
// made within the event; a later outcome is announced on the window's thread. An attempt still under way
// when the window goes is left to end alone, and closes what it made.
class ConnectAttempt {
public:
    // What an attempt gave: a connected handle, made with `settings`, or what the connect raised.
    struct Outcome {
        catalog::ConnectionSettings settings;
        catalog::Connection::Opened opened;
        std::exception_ptr error;

        // The handle; raises again what the connect raised.
        catalog::Connection::Opened take();
    };

    // A later outcome calls `whenReady` on `receiver`'s thread.
    ConnectAttempt(QObject& receiver, std::function<void()> whenReady);
    ~ConnectAttempt();
    ConnectAttempt(const ConnectAttempt&) = delete;
    ConnectAttempt& operator=(const ConnectAttempt&) = delete;

    // Starts an attempt with `settings`, unless one is under way or its outcome is not taken yet.
    void start(const catalog::ConnectionSettings& settings);
    // The outcome of the attempt, once it is ready by `deadline`.
    std::optional<Outcome> takeBy(std::chrono::steady_clock::time_point deadline);
    bool isUnderWay() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace quelmora::ui
