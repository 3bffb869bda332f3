#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct st_mysql;

namespace quelmora::seed {

class SeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An administrative connection to the private server that MARIADB_HOME points at: root, the socket and
// the password from the [quelmora] group of its option file, no database selected.
class SeedConnection {
public:
    SeedConnection();

    // Connects afresh, as after the server was restarted.
    void reconnect();

    void execute(std::string_view statement);
    std::string escape(std::string_view text);
    // The first column of the first row of a one-value query; empty when the result has no row or NULL.
    std::string scalar(std::string_view statement);
    st_mysql* handle() const noexcept { return m_handle.get(); }

private:
    struct Close {
        void operator()(st_mysql* db) const noexcept;
    };
    std::unique_ptr<st_mysql, Close> m_handle;
};

} // namespace quelmora::seed
