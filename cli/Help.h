#pragma once

// What nestry-cli says about itself: the usage, after a wrong argument too, and the help.

#include <string>

namespace nestry::cli {

const std::string& usage();

// The usage followed by everything a new user needs: values, results and their forms, batches
// and their dialects, M10, exit status.
std::string help();

}  // namespace nestry::cli
