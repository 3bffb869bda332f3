#include "ui/AttachBarcodeCheck.h"

#include "app/Dialogs.h"
#include "barcode/BarcodeSearch.h"
#include "import/OtherProductShown.h"
#include "ui/WorkDone.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quelmora::ui {
namespace {

// The threads of the attach's barcode searches. Not the application's pool: Qt's painting borrows its
// threads and waits for them, and a search holds its thread up to the reader's time limit. The pool belongs
// to the application, which waits for it as it ends.
QThreadPool& searchThreads() {
    static QPointer<QThreadPool> pool;
    if (!pool)
        pool = new QThreadPool(QCoreApplication::instance());
    return *pool;
}

} // namespace

// What the window's thread and the search's thread share. The search tells the event loop that waits for it,
// if there is one, that its answer has come.
struct AttachBarcodeCheck::Search {
    std::mutex mutex;
    std::optional<barcode::BarcodeReading> reading;
    QEventLoop* waiting = nullptr;
};

AttachBarcodeCheck::AttachBarcodeCheck(const barcode::BarcodeSearch& search,
                                       std::shared_ptr<const std::vector<std::uint8_t>> pictureFile)
    : m_search(std::make_shared<Search>()) {
    searchThreads().start([shared = m_search, search, file = std::move(pictureFile)] {
        barcode::BarcodeReading reading = search.search(*file);
        const std::lock_guard lock(shared->mutex);
        shared->reading = std::move(reading);
        if (shared->waiting)
            QMetaObject::invokeMethod(shared->waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
}

AttachBarcodeCheck::~AttachBarcodeCheck() = default;

bool AttachBarcodeCheck::agreesToStore(catalog::Connection& connection, int codprod, const QString& label,
                                       app::Dialogs& dialogs, const QString& caption, QWidget& window) {
    const std::optional<barcode::BarcodeReading> reading = waitForReading(caption, window);
    if (!reading)
        return false;
    const std::optional<import::ShownProduct> other =
        readAwayFromWindow(connection, [&](catalog::Connection& held) {
            return import::otherProductShown(held, codprod, *reading);
        });
    if (!other)
        return true;
    return dialogs.askYesNo(
        QStringLiteral("A foto mostra o código de barras %1, do produto %2 – %3. Guardar no "
                       "produto %4 mesmo assim?")
            .arg(QString::fromStdString(other->digits))
            .arg(other->codprod)
            .arg(QString::fromUtf8(other->description), label),
        caption);
}

std::optional<barcode::BarcodeReading> AttachBarcodeCheck::takeReadingOrWaitWith(QEventLoop* waiting) {
    const std::lock_guard lock(m_search->mutex);
    m_search->waiting = m_search->reading ? nullptr : waiting;
    return std::exchange(m_search->reading, std::nullopt);
}

// The wait runs an event loop, as a box would: the window's gate keeps its other handlers out meanwhile.
// Until the notice shows, what the user types or clicks waits for the attach to end, as it would behind a
// box.
std::optional<barcode::BarcodeReading> AttachBarcodeCheck::waitForReading(const QString& caption,
                                                                          QWidget& window) {
    QEventLoop loop;
    if (auto reading = takeReadingOrWaitWith(&loop))
        return reading;
    QTimer::singleShot(noticeDelay, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (auto reading = takeReadingOrWaitWith(&loop))
        return reading;

    QProgressDialog notice(QStringLiteral("Procurando código de barras na foto..."),
                           QStringLiteral("Cancelar"), 0, 0, &window);
    notice.setObjectName(QStringLiteral("dlgProcurandoCodigo"));
    notice.setWindowTitle(caption);
    notice.setWindowModality(Qt::WindowModal);
    notice.setAutoReset(false);
    notice.setAutoClose(false);
    bool cancelled = false;
    QObject::connect(&notice, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    notice.show();
    loop.exec();
    std::optional<barcode::BarcodeReading> reading = takeReadingOrWaitWith(nullptr);
    if (cancelled)
        return std::nullopt;
    return reading;
}

} // namespace quelmora::ui
