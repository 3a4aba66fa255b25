#pragma once

// A batch: one request for each row of a CSV file, answered in chunks on every core while the
// file is read, and written in the order of the input.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nestry::cli {

struct BatchOptions {
    bool json = false;              // JSON Lines instead of CSV rows
    std::optional<char> separator;  // else guessed from the header
    std::optional<char> decimal;    // else the separator's
    bool threads = true;            // false: every chunk on the calling thread, as it is read
};

// What a batch did, for its one line on standard error.
struct BatchSummary {
    std::size_t rows = 0;
    std::size_t refused = 0;
    std::vector<std::size_t> refusedLines;  // the first kSummaryLines of them
    bool written = true;                    // false when the output failed
    // The file's decimal mark, and whether some number took it or the other mark alone.
    char decimal = '.';
    bool ownMark = false;
    bool otherMark = false;
};

inline constexpr std::size_t kSummaryLines = 10;

// Runs the batch of the file at path, or of in for "-", writing to out. Throws InputError where
// the file cannot be opened or read, or its header names no column of a request.
BatchSummary runBatch(const std::string& path, std::istream& in, std::ostream& out,
                      const BatchOptions& options);

// The batch of a whole text held in memory, answered on the calling thread alone whatever the
// options say: for a front end that has no threads (the web page, WebAssembly without
// pthreads). The same rows as runBatch, appended to out; throws InputError as runBatch does.
BatchSummary answerBatch(std::string_view text, std::string& out, BatchOptions options);

// "nestry-cli: 2 of 8 rows refused (lines 3, 7)" and its line end, with the option that reads
// the file where its numbers take the other decimal mark and none takes its own; empty when no
// row was refused.
std::string refusalSummary(const BatchSummary& summary);

}  // namespace nestry::cli
