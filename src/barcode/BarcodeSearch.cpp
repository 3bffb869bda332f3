#include "barcode/BarcodeSearch.h"

#include "barcode/ReaderAnswer.h"
#include "barcode/ReadingNotes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace quelmora::barcode {

BarcodeSearch::BarcodeSearch()
    : BarcodeSearch(defaultReaderProgram(), defaultTimeLimit) {}

BarcodeSearch::BarcodeSearch(QString readerProgram, std::chrono::milliseconds timeLimit)
    : m_readerProgram(std::move(readerProgram))
    , m_timeLimit(timeLimit) {}

QString BarcodeSearch::defaultReaderProgram() {
    const QString folder =
        QCoreApplication::instance() != nullptr
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    return QDir(folder).filePath(QString::fromLatin1(readerProgramName));
}

BarcodeReading BarcodeSearch::search(std::span<const std::uint8_t> file) const {
    const QDeadlineTimer deadline(m_timeLimit);
    QProcess reader;
    // What the reader says on its error output (ZXing's failed assertions) is of no use to the caller.
    reader.setStandardErrorFile(QProcess::nullDevice());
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
