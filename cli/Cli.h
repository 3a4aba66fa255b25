#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nestry::cli {

enum ExitStatus : int { kAllAccepted = 0, kRefused = 1, kUsageError = 2 };

// Runs nestry-cli with its arguments (without the program name). Standard input is read
// only for "--csv -".
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace nestry::cli
