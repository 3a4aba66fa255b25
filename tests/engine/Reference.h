#pragma once

#include <fstream>
#include <string>
#include <vector>

// The data lines of a file in engine/reference (exact tails from mpmath, make_reference.py;
// scaled differences from lavaan, make_sb2010.R), without comments and blank lines; empty when
// the file is missing.
inline std::vector<std::string> referenceLines(const std::string& name) {
    std::ifstream in(std::string(NESTRY_REFERENCE_DIR "/") + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}
