#include "import/ImportRun.h"

#include "catalog/Connection.h"
#include "import/EncodingHandoff.h"
#include "import/PictureWriter.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace quelmora::import {
namespace {

// The memory the encoder and the writer may hold together, as a multiple of the largest file to write: room
// for the writer's text and the next file's encoding whenever the files are smaller than the largest.
constexpr double encodingBudgetOfLargestFile = 2.5;

// The encoding thread's work, which it shares: a run stopped at once lets go of the thread, which ends by
// itself once the file it is reading lets it.
struct Encoding {
    Encoding(std::uint64_t budget, std::uint64_t serverPacketLimit)
        : packetLimit(serverPacketLimit)
        , handoff(budget) {}

    std::vector<std::pair<std::size_t, ScanEntry>> files; // the rows to write, in order, with their files
    std::uint64_t packetLimit;
    EncodingHandoff handoff;
};

// Encodes the files in order and hands them over, until done or stopped.
void encodeRows(Encoding& work) {
    for (const auto& [row, scanned] : work.files) {
        const std::uint64_t granted = encodingMemory(scanned);
        if (!work.handoff.reserve(granted))
            return;
        EncodedFile file{.row = row, .picture = encodePictureFile(scanned, work.packetLimit), .held = 0};
        // What encoding took besides the text is given back; the text stays until the writer is done with it.
        file.held = std::min<std::uint64_t>(granted, file.picture.text.size());
        work.handoff.release(granted - file.held);
        const std::uint64_t held = file.held;
        if (!work.handoff.put(std::move(file))) {
            work.handoff.release(held);
            return;
        }
    }
    work.handoff.finish();
}

FileResult notWritten(std::string message) {
    FileResult result;
    result.message = std::move(message);
    return result;
}

} // namespace

RunResult runImport(const catalog::ConnectionSettings& settings, const Plan& plan,
                    const RunOptions& options) {
    RunResult run;
    run.files.resize(plan.rows.size());
    std::vector<std::size_t> todo;
    RunProgress progress;
    std::uint64_t largest = 0;
    for (std::size_t row = 0; row < plan.rows.size(); ++row) {
        const Action action = plan.actionOf(plan.rows[row]);
        if (action != Action::Store && action != Action::Replace)
            continue;
        todo.push_back(row);
        progress.bytesTotal += plan.rows[row].file.size;
        largest = std::max(largest, plan.rows[row].file.size);
    }
    progress.filesTotal = todo.size();
    if (todo.empty())
        return run;

    catalog::Connection connection(settings);
    try {
        connection.connect();
    } catch (const std::exception& error) {
        run.stopMessage = std::string("Não foi possível conectar ao servidor: ") + error.what();
        for (const std::size_t row : todo)
            run.files[row] = notWritten("a importação não começou");
        return run;
    }

    const auto encoding = std::make_shared<Encoding>(
        static_cast<std::uint64_t>(encodingBudgetOfLargestFile * static_cast<double>(largest)),
        plan.packetLimit);
    for (const std::size_t row : todo)
        encoding->files.emplace_back(row, plan.rows[row].file);
    EncodingHandoff& handoff = encoding->handoff;
    PictureWriter writer(connection, options.keptFolder);
    std::jthread encoder([encoding] { encodeRows(*encoding); });
    // Stopping at once does not wait for the file being encoded, which may be slow to read.
    const std::stop_callback stopWaiting(options.stopNow, [&handoff] { handoff.stop(); });
    std::size_t next = 0;
    while (next < todo.size()) {
        if (options.cancel.stop_requested() || options.stopNow.stop_requested()) {
            run.cancelled = true;
            break;
        }
        std::optional<EncodedFile> file = handoff.take();
        if (!file) {
            run.cancelled = options.stopNow.stop_requested();
            break;
        }
        const PlanRow& row = plan.rows[file->row];
        FileResult& result = run.files[file->row];
        ++next;
        if (!file->picture.error.empty()) {
            result.outcome = FileOutcome::Failed;
            result.message = file->picture.error;
        } else {
            try {
                result = writer.write(row, plan.actionOf(row), file->picture);
            } catch (const WriteInterrupted& lost) {
                result = lost.sent() ? checkInterruptedWrite(connection, row.match.candidates.front().code,
                                                             *lost.sent())
                                     : notWritten("a conexão caiu antes de a imagem ser enviada");
                run.stopMessage = std::string("A conexão com o servidor caiu: ") + lost.what() +
                                  ". A importação parou; o relatório diz quais arquivos foram gravados.";
            }
        }
        handoff.release(file->held);
        file.reset();
        ++progress.filesDone;
        progress.bytesDone += row.file.size;
        if (options.progress)
            options.progress(progress);
        if (!run.stopMessage.empty())
            break;
    }
    handoff.stop();
    if (options.stopNow.stop_requested())
        encoder.detach();
    else
        encoder.join();
    const std::string_view why = run.cancelled ? "a importação foi cancelada antes deste arquivo"
                                               : "a importação parou antes deste arquivo";
    for (; next < todo.size(); ++next)
        run.files[todo[next]] = notWritten(std::string(why));
    return run;
}

} // namespace quelmora::import
