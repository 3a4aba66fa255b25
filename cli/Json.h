#pragma once

// JSON texts, written by hand where the batch writes millions of them, and held to JSON by a
// parser in the tests: strings escaped and made valid UTF-8, numbers that JSON has.

#include <cstdint>
#include <string>
#include <string_view>

namespace nestry::cli {

// Appends the text as a JSON string: quotes, backslashes and control characters escaped, and
// each byte of no UTF-8 character (an input text may hold any) as U+FFFD, for JSON is UTF-8.
void appendJsonString(std::string& out, std::string_view text);

// Appends the shortest text that reads back as the same double; JSON has no infinities and no
// NaN, which are null. Written by to_chars, never through a stream, whose locale may group
// thousands.
void appendJsonNumber(std::string& out, double value);
void appendJsonNumber(std::string& out, std::int64_t value);

}  // namespace nestry::cli
