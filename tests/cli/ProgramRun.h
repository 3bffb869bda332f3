#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quelmora::test {

struct ProgramOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A copy of the real program in a folder of its own, so that the sys.txt beside it is the test's (the program
// finds its folder through its own file, which a link would not give). Runs it with the private server's
// option file and a data folder of its own (XDG_DATA_HOME) for the runs without a report file.
class ProgramCopy {
public:
    // `serverName`: the first line of sys.txt; none: no sys.txt beside the program.
    // The barcode reader goes with it, beside it as the build leaves it.
    explicit ProgramCopy(const std::optional<std::string>& serverName) {
        std::filesystem::copy_file(QUELMORA_PROGRAM, program());
        std::filesystem::copy_file(QUELMORA_BARCODE_READER, folder() / "quelmora-barcode-reader");
        if (serverName)
            std::ofstream(folder() / "sys.txt", std::ios::binary) << *serverName << "\n";
    }

    std::filesystem::path folder() const { return m_folder.path().toStdString(); }
    std::filesystem::path program() const { return folder() / "quelmora"; }
    std::filesystem::path dataHome() const { return folder() / "data"; }

    // Runs the program with `arguments`; `environment` adds to or replaces variables of the test's own.
    ProgramOutcome run(const QStringList& arguments, const QProcessEnvironment& environment = {}) const {
        const std::unique_ptr<QProcess> process = start(arguments, environment);
        return outcomeOf(*process);
    }

    // Starts the program with `arguments`, to be driven while it runs.
    std::unique_ptr<QProcess> start(const QStringList& arguments,
                                    const QProcessEnvironment& environment = {}) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dataHome().string()));
        variables.remove(QStringLiteral("DISPLAY"));
        variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
        variables.insert(environment);
        process->setProcessEnvironment(variables);
        process->start(QString::fromStdString(program().string()), arguments);
        return process;
    }

    // Waits for a started program to end by itself, and what it wrote besides what was already read.
    static ProgramOutcome outcomeOf(QProcess& process) {
        if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
            throw std::runtime_error("the program did not end by itself");
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

private:
    QTemporaryDir m_folder;
};

} // namespace quelmora::test
