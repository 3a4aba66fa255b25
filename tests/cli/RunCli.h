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

}  // namespace nestry::cli::test
