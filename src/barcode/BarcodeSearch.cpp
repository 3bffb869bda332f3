#include "barcode/BarcodeSearch.h"

#include "barcode/ReaderAnswer.h"
#include "barcode/ReadingNotes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <sys/resource.h>

namespace quelmora::barcode {
namespace {

// The reader needs to find nothing but its libraries and speak the user's language; what else the program
// was given (passwords, the option file's place) is none of its business.
QProcessEnvironment readerEnvironment() {
    const QProcessEnvironment program = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment reader;
    for (const QString& name : {QStringLiteral("PATH"), QStringLiteral("LANG")})
        if (program.contains(name))
            reader.insert(name, program.value(name));
    return reader;
}

} // namespace

BarcodeSearch::BarcodeSearch()
    : BarcodeSearch(defaultReaderProgram(), defaultTimeLimit) {}

BarcodeSearch::BarcodeSearch(QString readerProgram, std::chrono::milliseconds timeLimit,
                             std::uint64_t memoryLimit)
    : m_readerProgram(std::move(readerProgram))
    , m_timeLimit(timeLimit)
    , m_memoryLimit(memoryLimit) {}

QString BarcodeSearch::defaultReaderProgram() {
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
    return !QFileInfo(beside).isExecutable() && QFileInfo(installed).isExecutable() ? installed : beside;
}

BarcodeReading BarcodeSearch::search(std::span<const std::uint8_t> file) const {
    if (file.size() > maxReaderFileBytes)
        return {{}, notes::pictureTooLarge(maxReaderFileBytes)};
    const QDeadlineTimer deadline(m_timeLimit);
    QProcess reader;
    // What the reader says on its error output (ZXing's failed assertions) is of no use to the caller.
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.setProcessEnvironment(readerEnvironment());
    if constexpr (readerMemoryIsLimited)
        // Runs in the child between fork and exec: a system call only.
        reader.setChildProcessModifier([limit = m_memoryLimit] {
            const rlimit addressSpace{limit, limit};
            setrlimit(RLIMIT_AS, &addressSpace);
        });
    reader.start(m_readerProgram, {});
    if (!reader.waitForStarted(static_cast<int>(deadline.remainingTime())))
        return {{}, notes::readerNotStarted()};
    reader.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
    reader.closeWriteChannel();
    // Writing the picture and reading the answer both go on while this waits.
    if (!reader.waitForFinished(static_cast<int>(deadline.remainingTime()))) {
        const bool timedOut = reader.state() != QProcess::NotRunning;
        reader.kill();
        reader.waitForFinished();
        if (timedOut)
            return {{}, notes::timedOut()};
    }
    if (reader.exitStatus() == QProcess::CrashExit)
        return {{}, notes::readerCrashed()};
    if (reader.exitCode() != 0)
        return {{}, notes::readerExited(reader.exitCode())};
    const QByteArray answer = reader.readAllStandardOutput();
    std::optional<BarcodeReading> reading =
        parsedReaderAnswer(std::string_view(answer.constData(), answer.size()));
    if (!reading)
        return {{}, notes::readerAnswerUnclear()};
    return std::move(*reading);
}

} // namespace quelmora::barcode
