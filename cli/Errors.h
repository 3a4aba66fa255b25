#pragma once

// What ends a run before any result: exit status 2.

#include <string>

namespace nestry::cli {

// The arguments are wrong: the message is followed by the usage.
struct UsageError {
    std::string message;
};

// The input cannot be read as a batch (a file that does not open, a header that names no
// column of a request): the message is followed by a hint to --help, not by the usage, which
// the arguments did not get wrong.
struct InputError {
    std::string message;
};

}  // namespace nestry::cli
