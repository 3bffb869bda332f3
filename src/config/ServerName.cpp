/*
 * Scans a server name from the front and returns its first fault as a Portuguese phrase, ready to
 * be put after the prefix in invalidServerNameText.
 */
#include "config/ServerName.h"

#include <cstdio>

namespace quelmora::config {

std::optional<std::string> serverNameFault(std::string_view name) {
    if (name.empty())
        return "o nome está vazio";
    for (std::size_t index = 0; index < name.size(); ++index) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
        // character below.
        const auto byte = static_cast<unsigned char>(name[index]);
        // Counts bytes from 1, so a two-byte letter such as "ã" moves later positions by two.
        const std::string place = " na posição " + std::to_string(index + 1);
        if (byte == 0)
            return "byte nulo" + place;
        if (byte == ',')
            return "vírgula" + place;
        if (byte < 0x20 || byte == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", byte);
            return "caractere de controle " + std::string(code) + place;
        }
    }
    return std::nullopt;
}

std::string invalidServerNameText(std::string_view fault) {
    return "Nome de servidor inválido em sys.txt: " + std::string(fault);
}

} // namespace quelmora::config
