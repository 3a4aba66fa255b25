#pragma once

// One request of the command line, given as options or as a row of a batch: the names of the
// tests and programs, the window's rules with the strict reading, and refusals on one line that
// name the option or column they concern.

#include <optional>
#include <string>
#include <string_view>

#include "DiffRequest.h"
#include "DiffResults.h"

namespace nestry::cli {

// An empty name is no choice, as in the window before a radio button is selected.
std::optional<TestType> parseTest(std::string_view name);
std::optional<SemProgram> parseProgram(std::string_view name);

std::string unknownTest(std::string_view name);
std::string unknownProgram(std::string_view name);

struct Outcome {
    TestType test = TestType::None;
    SemProgram program = SemProgram::None;
    DiffCheck check;  // a refusal's message is one line, without its end
    DiffResults results;
};

// How a message names a value: by its option, or by its CSV column.
enum class Naming { Option, Column };

// The decimal marks that a row's numbers show: the file's own (a value read with it, or
// "1.100,5", where it follows thousands separators), or the other one alone ("85.3" in a file of
// decimal commas; before three digits a mark may group thousands, and shows neither).
struct MarksShown {
    bool own = false;
    bool other = false;
};
MarksShown marksShown(const DiffInputViews& inputs, char decimalMark);

// The window's rules with the strict reading, on texts whose surrounding blanks are gone (a
// missing value is an empty text). A refusal names what it concerns: an empty value as missing,
// with the window's sentence; a value of the wrong form with its text; two values out of order
// with both texts. A number written with the other decimal mark or with thousands separators
// is refused with a word on what it most likely is, as the row's other values tell.
Outcome evaluate(const DiffInputViews& inputs, Naming naming, char decimalMark = '.');

}  // namespace nestry::cli
