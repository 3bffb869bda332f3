#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quelmora::catalog {

// A statement written as lines, the way the catalogue's queries are written: the server receives the lines
// joined with CR LF.
class Statement {
public:
    Statement() = default;
    Statement(std::initializer_list<std::string_view> lines);

    void appendLine(std::string_view line);
    void clear();
    // The lines in the order appended, joined with CR LF.
    const std::string& text() const noexcept { return m_text; }

    friend bool operator==(const Statement&, const Statement&) = default;

private:
    std::string m_text;
    bool m_hasLines = false;
};

} // namespace quelmora::catalog
