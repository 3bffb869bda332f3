/*
 * Runs a database server of its own in a temporary folder, for tests that must restart one without
 * disturbing the shared server. The constructor makes the folder, starts the server through
 * scripts/dbserver and gives it the shared server's password, so the same credentials work on
 * both. The destructor stops the server and deletes the folder.
 */
#include "PrivateServer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace quelmora::catalog::testing {
namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        throw std::runtime_error(std::string(name) + " is not set");
    return value;
}

// The password the shared server's option file gives the program.
std::string sharedPassword() {
    std::ifstream options(environmentValue("MARIADB_HOME") + "/my.cnf");
    const std::string key = "password=";
    // Takes the first line that starts with the key, and everything after the equals sign as it
    // stands.
    for (std::string line; std::getline(options, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    throw std::runtime_error("the shared server's option file gives no password");
}

} // namespace

PrivateServer::PrivateServer() {
    // mkdtemp() writes the final name over the X's, so it needs a string it may change.
    std::string folder = (std::filesystem::temp_directory_path() / "quelmora-server-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        throw std::runtime_error("no temporary folder for a private server");
    m_folder = folder;
    m_socket = m_folder + "/mysqld.sock";
    run("start");
    // The password is set by a statement, so the server has to be running first.
    adoptPassword(sharedPassword());
}

PrivateServer::~PrivateServer() {
    // An exception leaving a destructor would end the test program, so a failed stop is swallowed
    // and the folder is still removed.
    try {
        run("stop");
    } catch (...) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void PrivateServer::restart() {
    run("stop");
    run("start");
}

void PrivateServer::run(const char* command) const {
    const std::string line = environmentValue("QUELMORA_SOURCE_DIR") + "/scripts/dbserver " + command + " '" +
                             m_folder + "' >/dev/null";
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error("scripts/dbserver " + std::string(command) + " failed");
}

// Sets the root password, and writes it where scripts/dbserver's own client (which checks a start) reads it.
void PrivateServer::adoptPassword(const std::string& password) const {
    const std::string sql =
        environmentValue("QUELMORA_SOURCE_DIR") + "/scripts/dbserver sql '" + m_folder + "'";
    // The statement goes through the client's standard input, which keeps the password off its
    // command line.
    FILE* client = popen(sql.c_str(), "w");
    if (client == nullptr)
        throw std::runtime_error("scripts/dbserver sql could not be started");
    std::fprintf(client, "ALTER USER 'root'@'localhost' IDENTIFIED BY '%s';\n", password.c_str());
    // pclose() waits for the client and returns its exit status, so a refused statement shows up
    // here.
    if (pclose(client) != 0)
        throw std::runtime_error("the private server's password could not be set");
    const std::string clientOptions = m_folder + "/client.cnf";
    std::ofstream(clientOptions) << "[client]\nsocket=" << m_socket << "\nuser=root\npassword=" << password
                                 << "\n";
    chmod(clientOptions.c_str(), S_IRUSR | S_IWUSR);
}

} // namespace quelmora::catalog::testing
