#include "Request.h"

#include <utility>

#include "Text.h"

namespace nestry::cli {

std::optional<TestType> parseTest(std::string_view name) {
    const std::string_view n = trimmed(name);
    if (n.empty())
        return TestType::None;
    if (sameName(n, "ml"))
        return TestType::ML;
    if (sameName(n, "sb"))
        return TestType::SB;
    if (sameName(n, "sb2010"))
        return TestType::SB2010;
    return std::nullopt;
}

std::optional<SemProgram> parseProgram(std::string_view name) {
    const std::string_view n = trimmed(name);
    if (n.empty())
        return SemProgram::None;
    if (sameName(n, "eqs"))
        return SemProgram::EQS;
    if (sameName(n, "mplus"))
        return SemProgram::Mplus;
    if (sameName(n, "lisrel"))
        return SemProgram::LISREL;
    return std::nullopt;
}

namespace {

// "unknown test 'x' (use ...)", made at once: a batch may say it on every row.
std::string unknown(std::string_view what, std::string_view name, std::string_view choices) {
    constexpr std::string_view kUnknown = "unknown ";
    const std::string shown = echoed(name);
    std::string message;
    message.reserve(kUnknown.size() + what.size() + shown.size() + choices.size() + 4);
    message += kUnknown;
    message += what;
    message += " '";
    message += shown;
    message += "' ";
    message += choices;
    return message;
}

}  // namespace

std::string unknownTest(std::string_view name) {
    return unknown("test", name, "(use ml, sb or sb2010)");
}

std::string unknownProgram(std::string_view name) {
    return unknown("program", name, "(use eqs, mplus or lisrel)");
}

namespace {

// The refusal of the strict check, on one line, naming its place.
std::string placed(const StrictCheck& strict, const DiffInputViews& inputs, Naming naming,
                   char decimalMark) {
    const auto name = [naming](DiffField field) {
        const DiffFieldInfo& info = fieldInfo(field);
        return std::string(naming == Naming::Option ? info.option : info.name);
    };
    const DiffCheck& check = strict.check;
    if (strict.fault != NumberFault::None) {
        const std::string_view text = inputs.text(*check.focus);
        std::string message =
            name(*check.focus) + " '" + echoed(text) + "' " + std::string(describe(strict.fault));
        // A file's numbers written with the other decimal mark: say how to read them. (A
        // comma file from a spreadsheet under a German locale quotes "85,306".)
        const bool point = text.find('.') != std::string_view::npos;
        const bool comma = text.find(',') != std::string_view::npos;
        if (naming == Naming::Column && strict.fault == NumberFault::NotANumber) {
            if (decimalMark == ',' && point) {
                message += " with a decimal comma (--decimal point reads it)";
            } else if (decimalMark == '.' && comma && !point) {
                message += " with a decimal point (--decimal comma reads it)";
            }
        }
        return message;
    }
    if (const auto& order = strict.order) {
        std::string message = name(order->low) + " " + echoed(inputs.text(order->low)) +
                              (order->equalAllowed ? " is below " : " is not above ") +
                              name(order->high) + " " + echoed(inputs.text(order->high));
        if (order->explained) {
            message += ": " + check.message;
        }
        return message;
    }
    // An empty value: the window asks for it in a sentence of its own.
    std::string missing;
    if (check.focus) {
        missing = name(*check.focus);
    } else if (inputs.test == TestType::None) {
        missing = naming == Naming::Option ? "--test" : "test";
    } else {
        missing = naming == Naming::Option ? "--program" : "program";
    }
    // Made at once: a batch of rows with empty cells says this on each.
    constexpr std::string_view kIsMissing = " is missing: ";
    std::string message = std::move(missing);
    message.reserve(message.size() + kIsMissing.size() + check.message.size());
    message += kIsMissing;
    message += check.message;
    return message;
}

}  // namespace

Outcome evaluate(const DiffInputViews& inputs, Naming naming, char decimalMark) {
    StrictCheck strict = checkInputsStrictly(inputs, decimalMark);
    Outcome outcome{inputs.test, inputs.program, {}, {}};
    if (strict.check.accepted) {
        outcome.results = computeResults(inputs.test, inputs.program, strict.check.values);
        outcome.check = std::move(strict.check);
        return outcome;
    }
    outcome.check.message = placed(strict, inputs, naming, decimalMark);
    outcome.check.focus = strict.check.focus;
    return outcome;
}

}  // namespace nestry::cli
