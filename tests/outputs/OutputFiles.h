#pragma once

// The SEM programs' outputs kept beside this file, as the tests of the engine and of the
// command line read them.

#include <fstream>
#include <sstream>
#include <string>

namespace nestry::testing {

inline std::string outputPath(const std::string& name) {
    return std::string(NESTRY_OUTPUTS_DIR "/") + name;
}

// The file's bytes as they are.
inline std::string outputText(const std::string& name) {
    std::ifstream in(outputPath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace nestry::testing
