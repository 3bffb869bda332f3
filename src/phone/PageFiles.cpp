/*
 * Reads a page file from the Qt resources under :/phone/ and returns its bytes as they are. A
 * missing name counts as a programming error, hence logic_error.
 */
#include "phone/PageFiles.h"

#include <QFile>
#include <stdexcept>

namespace quelmora::phone {

std::string pageFile(std::string_view name) {
    QFile file(QStringLiteral(":/phone/") +
               QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("the phone page has no file " + std::string(name));
    return file.readAll().toStdString();
}

} // namespace quelmora::phone
