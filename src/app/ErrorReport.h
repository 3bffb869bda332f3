#pragma once

#include <QString>
#include <exception>

namespace quelmora::app {

// The text of the default error report for `error`: the message of the innermost exception (where one wraps
// another with std::throw_with_nested), with a full stop added unless the message is empty or already ends in
// a full stop or in a character whose code is below that of the full stop.
QString errorReportText(const std::exception& error);

} // namespace quelmora::app
