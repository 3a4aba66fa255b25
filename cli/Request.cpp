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

// Digits in groups: one to three, then groups of three, each after the mark, as a thousands
// separator sets them ("1.100", "12,345,678").
bool grouped(std::string_view text, char mark) {
    std::size_t digits = 0;
    std::size_t groups = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == mark && digits >= 1 && (groups == 0 ? digits <= 3 : digits == 3)) {
            ++groups;
            digits = 0;
        } else {
            return false;
        }
    }
    return groups > 0 && digits == 3;
}

// The text read with the mark for its decimal point is a number.
bool numberWith(std::string_view text, char mark) {
    std::string pointed(text);
    for (char& c : pointed) {
        c = c == mark ? '.' : c == '.' ? '\0' : c;
    }
    double value = 0.0;
    return readStrictDecimal(pointed, value) == NumberFault::None;
}

char otherMark(char mark) {
    return mark == '.' ? ',' : '.';
}

// Thousands separators, then the decimal mark: "1,980.5" for the point, "1.100,5" for the comma.
bool groupedWithDecimal(std::string_view text, char decimal) {
    const std::size_t at = text.rfind(decimal);
    return at != std::string_view::npos && grouped(text.substr(0, at), otherMark(decimal)) &&
           numberWith(text.substr(at), decimal);
}

std::string_view markName(char mark) {
    return mark == '.' ? "point" : "comma";
}

// What a refused text that holds the other decimal mark most likely is, in the words that follow
// its name and text: a thousands separator, or a number that the file's mark does not read. A
// mark before three digits is a thousands separator unless another value of the row shows it
// as a decimal mark. Which option reads the file is the batch's to say, once it has read it all.
std::string markHint(std::string_view text, const DiffInputViews& inputs, Naming naming,
                     char mark) {
    const char other = otherMark(mark);
    const std::size_t lastMark = text.rfind(mark);
    const std::size_t lastOther = text.rfind(other);
    const std::string notANumber =
        naming == Naming::Option ? std::string(describe(NumberFault::NotANumber))
                                 : "is not a number with a decimal " + std::string(markName(mark));
    if (lastOther == std::string_view::npos) {
        return std::string(describe(NumberFault::NotANumber));
    }
    if (lastMark != std::string_view::npos) {
        // Both marks: the last is the decimal one and the others group the thousands.
        if (groupedWithDecimal(text, lastMark > lastOther ? mark : other)) {
            return naming == Naming::Option
                       ? "has a thousands separator: give the number without it"
                       : "has a thousands separator: save the numbers without thousands separators";
        }
        return notANumber;
    }
    if (naming == Naming::Option) {
        // A comma not before three digits groups no thousands: it is the decimal mark.
        return mark == '.' && !grouped(text, other) && numberWith(text, other)
                   ? "is not a number: give it with a decimal point"
                   : notANumber;
    }
    if (!grouped(text, other)) {
        return notANumber;
    }
    const MarksShown shown = marksShown(inputs, mark);
    if (numberWith(text, other) && shown.other && !shown.own) {
        return notANumber;
    }
    return "has a " + std::string(markName(other)) +
           " before three digits, a thousands separator where numbers take the decimal " +
           std::string(markName(mark)) + ": save the numbers without thousands separators";
}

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
        std::string message = name(*check.focus) + " '" + echoed(text) + "' ";
        if (strict.fault == NumberFault::NotANumber) {
            message += markHint(text, inputs, naming, decimalMark);
        } else {
            message += describe(strict.fault);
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

MarksShown marksShown(const DiffInputViews& inputs, char decimalMark) {
    const char other = otherMark(decimalMark);
    MarksShown shown;
    for (std::string_view value : inputs.texts) {
        if (value.find(decimalMark) != std::string_view::npos) {
            shown.own = shown.own || numberWith(value, decimalMark) ||
                        groupedWithDecimal(value, decimalMark);
        } else if (value.find(other) != std::string_view::npos) {
            shown.other = shown.other || (!grouped(value, other) && numberWith(value, other));
        }
    }
    return shown;
}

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
