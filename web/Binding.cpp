// The page's way into the engine and the batch (embind): one Calculate as the window makes it,
// the texts and captions the window shows, and the command line's batch over a file's bytes.
// The page keeps no rule, message or mask of its own; all of them come through here.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <span>
#include <string>
#include <string_view>

#include "Batch.h"
#include "DiffRequest.h"
#include "DiffResults.h"
#include "Errors.h"
#include "HelpText.h"
#include "Version.h"

namespace nestry::web {

namespace {

using emscripten::val;

// As a JS string; embind reads a std::string as UTF-8.
val text(std::string_view s) {
    return val(std::string(s));
}

// The enumerator whose name is given, or None.
TestType testNamed(const std::string& name) {
    for (TestType test : {TestType::ML, TestType::SB, TestType::SB2010}) {
        if (toString(test) == name) {
            return test;
        }
    }
    return TestType::None;
}

SemProgram programNamed(const std::string& name) {
    for (SemProgram program : {SemProgram::EQS, SemProgram::Mplus, SemProgram::LISREL}) {
        if (toString(program) == name) {
            return program;
        }
    }
    return SemProgram::None;
}

val shown(std::span<const ShownResult> results, const DiffResults* values) {
    val list = val::array();
    for (const ShownResult& result : results) {
        val item = val::object();
        item.set("name", text(result.name));
        item.set("caption", text(result.caption));
        if (values) {
            item.set("text", text(values->*result.text));
        }
        list.call<void>("push", item);
    }
    return list;
}

// request: {test, program, texts: {BCHI: "...", ...}}, with the engine's names of the test and
// program ("ML", "SB", "SB2010"; "EQS", "Mplus", "LISREL"; anything else is none). Gives
// {accepted, message, focus} and, when accepted, {results: [{name, caption, text}], warn}:
// the results the test shows, in the window's order.
val calculate(const val& request) {
    DiffInputs inputs;
    inputs.test = testNamed(request["test"].as<std::string>());
    inputs.program = programNamed(request["program"].as<std::string>());
    const val texts = request["texts"];
    for (const DiffFieldInfo& field : kDiffFields) {
        const val given = texts[std::string(field.name)];
        if (given.isString()) {
            inputs.*field.text = given.as<std::string>();
        }
    }
    const DiffCheck check = checkInputs(inputs);
    val outcome = val::object();
    outcome.set("accepted", check.accepted);
    outcome.set("message", text(check.message));
    outcome.set("focus", text(check.focus ? toString(*check.focus) : ""));
    if (check.accepted) {
        const DiffResults results = computeResults(inputs.test, inputs.program, check.values);
        outcome.set("results", shown(shownResults(inputs.test), &results));
        outcome.set("warn", results.Warn);
    }
    return outcome;
}

// The entry fields: [{name, kind}], kind "Decimal" for a chi-square, "Whole" for degrees of
// freedom, which decides the field's key filter.
val fields() {
    val list = val::array();
    for (const DiffFieldInfo& field : kDiffFields) {
        val item = val::object();
        item.set("name", text(field.name));
        item.set("kind", text(field.kind == NumberKind::Decimal ? "Decimal" : "Whole"));
        list.call<void>("push", item);
    }
    return list;
}

// The results a test shows, [{name, caption}], as the window labels them.
val resultsOf(const std::string& test) {
    return shown(shownResults(testNamed(test)), nullptr);
}

// The paragraphs of Info, the closing notice last.
val helpText() {
    val list = val::array();
    for (std::string_view paragraph : kHelpParagraphs) {
        list.call<void>("push", text(paragraph));
    }
    list.call<void>("push", text(std::string(kLongVersion) + ". " + std::string(kTerms)));
    return list;
}

val about() {
    val item = val::object();
    item.set("name", text(kProductName));
    item.set("version", text(kVersion));
    item.set("credit", text(kCredit));
    item.set("negativeWarning", text(kNegativeWarning));
    return item;
}

// The batch of a file's bytes, as nestry-cli --csv answers it: {output (bytes, in the file's
// dialect), rows, refused, summary} or {error}. The summary is the command line's line about
// the refused rows without its program name, empty when none was.
val answerBatch(const std::string& bytes) {
    val outcome = val::object();
    try {
        std::string output;
        cli::BatchSummary summary = cli::answerBatch(bytes, output, cli::BatchOptions{});
        const val view = val(emscripten::typed_memory_view(output.size(), output.data()));
        outcome.set("output", val::global("Uint8Array").new_(view));  // a copy of its own
        outcome.set("rows", static_cast<double>(summary.rows));
        outcome.set("refused", static_cast<double>(summary.refused));
        summary.otherMark = false;  // the page has no --decimal to name
        std::string line = cli::refusalSummary(summary);
        constexpr std::string_view kProgram = "nestry-cli: ";
        if (line.starts_with(kProgram)) {
            line.erase(0, kProgram.size());
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        outcome.set("summary", text(line));
    } catch (const cli::InputError& error) {
        outcome.set("error", text(error.message));
    }
    return outcome;
}

}  // namespace

EMSCRIPTEN_BINDINGS(nestry) {
    emscripten::function("calculate", &calculate);
    emscripten::function("fields", &fields);
    emscripten::function("results", &resultsOf);
    emscripten::function("helpText", &helpText);
    emscripten::function("about", &about);
    emscripten::function("answerBatch", &answerBatch);
}

}  // namespace nestry::web
