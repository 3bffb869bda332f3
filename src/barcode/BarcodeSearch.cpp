/*
 * Hands a picture file to a child process and turns the text it writes back into a reading, or
 * into a note saying why there is none. A search first refuses oversized files, then takes one of
 * two paths: a process started for this picture alone, whose output ends when it exits, or one
 * borrowed from a shared pool, whose answer ends at a marker line. On both paths a single deadline
 * covers sending, receiving and waiting for the exit. The pool is the only state that searches
 * change, and a mutex guards it; a borrowed reader belongs to one search until it is given back.
 */
#include "barcode/BarcodeSearch.h"

#include "barcode/ReaderAnswer.h"
#include "barcode/ReaderProcess.h"
#include "barcode/ReadingNotes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <mutex>
#include <vector>

namespace quelmora::barcode {

// The readers that answered their last picture and wait for the next.
class IdleReaders {
public:
    // Returns null when no reader is idle, and the caller then starts one. The lock covers only
    // the move out of the list, so a slow picture holds up no other search.
    std::unique_ptr<ReaderProcess> take() {
        const std::lock_guard lock(m_lock);
        if (m_readers.empty())
            return nullptr;
        std::unique_ptr<ReaderProcess> reader = std::move(m_readers.back());
        m_readers.pop_back();
        return reader;
    }
    void giveBack(std::unique_ptr<ReaderProcess> reader) {
        const std::lock_guard lock(m_lock);
        m_readers.push_back(std::move(reader));
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<ReaderProcess>> m_readers;
};

namespace {

// The reader needs to find nothing but its libraries and speak the user's language; what else the program
// was given (passwords, the option file's place) is none of its business.
std::vector<std::string> readerEnvironment() {
    const QProcessEnvironment program = QProcessEnvironment::systemEnvironment();
    std::vector<std::string> reader;
    // A variable that is not set is left out rather than passed on empty.
    for (const QString& name : {QStringLiteral("PATH"), QStringLiteral("LANG")})
        if (program.contains(name))
            reader.push_back((name + '=' + program.value(name)).toStdString());
    return reader;
}

std::unique_ptr<ReaderProcess> startedReader(const QString& program, bool forManyPictures,
                                             std::uint64_t memoryLimit) {
    std::vector<std::string> arguments;
    if (forManyPictures)
        arguments.emplace_back(manyPicturesArgument);
    return ReaderProcess::start(QFile::encodeName(program).toStdString(), arguments, readerEnvironment(),
                                readerMemoryIsLimited ? memoryLimit : 0);
}

// The note for a reader whose answer did not come whole: how it ended, or that it took too long (no ending).
std::string failureNote(const std::optional<ReaderProcess::Ending>& ending) {
    // The order matters: the exit code is looked at only once a crash is ruled out. A reader that
    // exited with 0 but whose answer fell short ends up as unclear.
    if (!ending)
        return notes::timedOut();
    if (ending->crashed)
        return notes::readerCrashed();
    if (ending->exitCode != 0)
        return notes::readerExited(ending->exitCode);
    return notes::readerAnswerUnclear();
}

BarcodeReading readingOrUnclear(std::string_view answer) {
    std::optional<BarcodeReading> reading = parsedReaderAnswer(answer);
    if (!reading)
        return {{}, notes::readerAnswerUnclear()};
    return std::move(*reading);
}

} // namespace

BarcodeSearch::BarcodeSearch()
    : BarcodeSearch(defaultReaderProgram(), defaultTimeLimit, defaultReaderMemory, ReaderLife::ManyPictures) {
}

BarcodeSearch::BarcodeSearch(QString readerProgram, std::chrono::milliseconds timeLimit,
                             std::uint64_t memoryLimit, ReaderLife life)
    : m_readerProgram(std::move(readerProgram))
    , m_timeLimit(timeLimit)
    , m_memoryLimit(memoryLimit)
    , m_idleReaders(life == ReaderLife::ManyPictures ? std::make_shared<IdleReaders>() : nullptr) {}

QString BarcodeSearch::defaultReaderProgram() {
    // Without an application object the path comes from the process link, and section drops its
    // last part: /usr/bin/name becomes /usr/bin.
    return readerProgramFor(
        QCoreApplication::instance() != nullptr
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2));
}

QString BarcodeSearch::readerProgramFor(const QString& programFolder) {
    const QDir folder(programFolder);
    const QString name = QString::fromLatin1(readerProgramName);
    const QString beside = folder.filePath(name);
    const QString installed =
        QDir::cleanPath(folder.filePath(QStringLiteral(QUELMORA_READER_FOLDER_FROM_PROGRAM "/") + name));
    // The installed reader is chosen only if it is executable and the one beside is not, so a
    // fresh build uses its own reader even where another is installed.
    return !QFileInfo(beside).isExecutable() && QFileInfo(installed).isExecutable() ? installed : beside;
}

BarcodeReading BarcodeSearch::search(std::span<const std::uint8_t> file) const {
    // A file of exactly the maximum size is still sent.
    if (file.size() > maxReaderFileBytes)
        return {{}, notes::pictureTooLarge(maxReaderFileBytes)};
    return m_idleReaders ? searchWithKeptReader(file) : searchWithOneReader(file);
}

BarcodeReading BarcodeSearch::searchWithOneReader(std::span<const std::uint8_t> file) const {
    const QDeadlineTimer deadline(m_timeLimit);
    const std::unique_ptr<ReaderProcess> reader = startedReader(m_readerProgram, false, m_memoryLimit);
    if (!reader)
        return {{}, notes::readerNotStarted()};
    // A reader that stops reading early (one that failed) is told by how it ended.
    if (reader->send(file, deadline))
        reader->endInput();
    std::string answer;
    // The test for a whole answer is false for every text, so reading does not stop at any
    // content. The result is ignored because the exit status below decides.
    reader->receive(
        answer, [](const std::string&) { return false; }, deadline);
    const std::optional<ReaderProcess::Ending> ending = reader->ending(deadline);
    if (!ending || ending->crashed || ending->exitCode != 0)
        return {{}, failureNote(ending)};
    return readingOrUnclear(answer);
}

BarcodeReading BarcodeSearch::searchWithKeptReader(std::span<const std::uint8_t> file) const {
    // Replacing a dead idle reader does not restart the clock: time spent on the first attempt is
    // missing from the second.
    const QDeadlineTimer deadline(m_timeLimit);
    const std::string request = pictureRequestLine(file.size());
    const auto requestBytes =
        std::span(reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
    std::unique_ptr<ReaderProcess> reader = m_idleReaders->take();
    // An idle reader that has gone meanwhile (ended from outside) does not take this picture down with it.
    if (reader && !reader->send(requestBytes, deadline))
        reader.reset();
    if (!reader) {
        reader = startedReader(m_readerProgram, true, m_memoryLimit);
        if (!reader)
            return {{}, notes::readerNotStarted()};
        // A reader just started gets no second try, so a program that fails at once cannot cause a
        // loop of restarts.
        if (!reader->send(requestBytes, deadline))
            return {{}, failureNote(reader->ending(deadline))};
    }
    std::string answer;
    // The answer is whole at its end line, which no other line ends like.
    const std::string endLine = '\n' + std::string(answerEnd);
    // The first comparison accepts an answer of the marker alone, which has no line break before
    // it.
    const auto isWhole = [&](const std::string& text) {
        return text == answerEnd || text.ends_with(endLine);
    };
    // Returning here destroys the reader instead of pooling it, so leftovers of this answer cannot
    // be taken for the next picture's.
    if (!reader->send(file, deadline) || !reader->receive(answer, isWhole, deadline))
        return {{}, failureNote(reader->ending(deadline))};
    // Only the marker is cut off; the line break before it stays for the parser.
    answer.resize(answer.size() - answerEnd.size());
    BarcodeReading reading = readingOrUnclear(answer);
    // Other notes still count as an answer, so the reader is kept after them. An unclear one means
    // the two sides may be out of step, and the reader is dropped.
    if (reading.note != notes::readerAnswerUnclear())
        m_idleReaders->giveBack(std::move(reader));
    return reading;
}

} // namespace quelmora::barcode
