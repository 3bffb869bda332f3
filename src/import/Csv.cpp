/*
 * Turns fields into CSV lines and CSV text back into records. csvLine marks a field first and
 * quotes it second; parseCsv undoes this in reverse, resolving quotes as it scans and dropping the
 * mark once a field ends. Both rely on isMarkedAsText, so a change to that rule affects writing
 * and reading alike.
 */
#include "import/Csv.h"

#include <string_view>

namespace quelmora::import {
namespace {

// OWASP's rule against formula injection in CSV files.
bool startsFormula(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

constexpr char textMark = '\'';

// Whether the field begins with the mark that keeps it text, followed by what made it needed.
bool isMarkedAsText(std::string_view field) {
    return field.size() > 1 && field[0] == textMark && (startsFormula(field[1]) || field[1] == textMark);
}

std::string spreadsheetSafe(const std::string& field) {
    // A field that already looks marked gets another mark, because parseCsv removes exactly one:
    // "=1" is written as "'=1", and "'=1" as "''=1".
    if ((!field.empty() && startsFormula(field[0])) || isMarkedAsText(field))
        return textMark + field;
    return field;
}

} // namespace

std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        const std::string field = spreadsheetSafe(fields[i]);
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            line += field;
            continue;
        }
        line += '"';
        for (const char c : field)
            line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return line + "\r\n";
}

std::vector<std::vector<std::string>> parseCsv(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    // Tells an empty field from a blank line: a line holding only "" gives a record with one empty
    // field, a blank line gives no record.
    bool fieldStarted = false;
    const auto endField = [&] {
        if (isMarkedAsText(field))
            field.erase(0, 1);
        record.push_back(std::move(field));
        field.clear();
    };
    const auto endRecord = [&] {
        if (fieldStarted || !record.empty()) {
            endField();
            records.push_back(std::move(record));
        }
        // The moved-from record has no specified content until it is cleared.
        record.clear();
        field.clear();
        fieldStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            fieldStarted = true;
        } else if (c == ',') {
            endField();
            // A comma promises another field, so "a," ends as two fields, the second empty.
            fieldStarted = true;
        } else if (c == '\n') {
            endRecord();
        } else if (c != '\r') {
            field += c;
            fieldStarted = true;
        }
    }
    // The last line may lack its line feed; after a final line feed this adds nothing.
    endRecord();
    return records;
}

} // namespace quelmora::import
