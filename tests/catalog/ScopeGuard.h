#pragma once

#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

namespace quelmora::catalog::testing {

// Undoes a change a test made to the shared server (a global setting, a user, a database) when the scope
// ends, however it ends: a failed ASSERT returns early and an error throws past the statements after it, and
// the next test must not find the change. A failing undo is reported as the test's failure.
template <typename Undo> class ScopeGuard {
public:
    explicit ScopeGuard(Undo undo)
        : m_undo(std::move(undo)) {}
    ~ScopeGuard() {
        try {
            m_undo();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "a test's change to the server could not be undone: " << e.what();
        }
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Undo m_undo;
};

} // namespace quelmora::catalog::testing
