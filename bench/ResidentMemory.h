#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace quelmora::bench {

// The process's resident memory, in bytes, from /proc: its peak ("VmHWM") or now ("VmRSS").
inline std::uint64_t residentMemory(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    return 0;
}

} // namespace quelmora::bench
