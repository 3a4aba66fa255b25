#pragma once

#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"

namespace nestry::cli::test {

// What one run of nestry-cli gave back.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome run(const std::vector<std::string>& args, std::istream& in) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = nestry::cli::run(args, in, out, err);
    return {status, out.str(), err.str()};
}

inline Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    return run(args, in);
}

// The lines of an output, without their ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

}  // namespace nestry::cli::test
