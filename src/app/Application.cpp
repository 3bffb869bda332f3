/*
 * Shutdown goes through Qt's event queue and error reports through the caller's Dialogs, which
 * must outlive this object.
 */
#include "app/Application.h"

#include "app/Dialogs.h"
#include "app/ErrorReport.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quelmora::app {

Application::Application(Dialogs& dialogs, QString title)
    : m_dialogs(dialogs)
    , m_title(std::move(title)) {
    QCoreApplication::setApplicationName(m_title);
}

void Application::terminate() {
    // Set at once, so handlers that run before the queued quit can already see it.
    m_terminating = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void Application::reportException(const std::exception& error) const {
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    m_dialogs.messageBox(errorReportText(error), m_title, MessageIcon::Error);
}

} // namespace quelmora::app
