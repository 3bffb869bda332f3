#include "app/ErrorReport.h"

namespace quelmora::app {
namespace {

const char* innermostMessage(const std::exception& error) {
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        return innermostMessage(inner);
    } catch (...) {
        // Something that is not an exception of ours is wrapped: the wrapper's message is the best there is.
    }
    return error.what();
}

} // namespace

QString errorReportText(const std::exception& error) {
    QString text = QString::fromUtf8(innermostMessage(error));
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}

} // namespace quelmora::app
