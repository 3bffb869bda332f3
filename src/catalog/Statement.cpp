/*
 * Builds a statement's text line by line, putting CR LF between lines but not after the last one.
 */
#include "catalog/Statement.h"

namespace quelmora::catalog {

Statement::Statement(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines)
        appendLine(line);
}

void Statement::appendLine(std::string_view line) {
    // A flag rather than a test for empty text, so that an empty first line still counts: ""
    // followed by "a" gives CR LF and then "a".
    if (m_hasLines)
        m_text += "\r\n";
    m_text += line;
    m_hasLines = true;
}

void Statement::clear() {
    m_text.clear();
    m_hasLines = false;
}

} // namespace quelmora::catalog
