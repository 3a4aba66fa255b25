#pragma once

// The forms results are written in: for a single request the lines the window shows or one
// JSON object; for a batch CSV rows in the input's dialect or JSON Lines. A new form is one
// more writer here.

#include <memory>
#include <string>

#include "Columns.h"
#include "Csv.h"
#include "Dialect.h"
#include "Request.h"

namespace nestry::cli {

// The results the window shows for the test, labelled as it labels them, one to a line, and
// the warning of a negative scaled difference; a result left empty (the 2010 test's baseline
// factor, when the baseline's SB chi-square is not given) has no line.
std::string plainResults(const Outcome& outcome);

// One JSON object on one line: for an accepted request the test, the program, every number
// (null where it is not finite) and every text; for a refused one its message and the field to
// mend.
std::string jsonObject(const Outcome& outcome);

// Writes the rows of a batch. Each thread answering a batch calls row() on the one writer.
class RowWriter {
  public:
    virtual ~RowWriter() = default;
    // What comes before the first row, with its line end, if anything.
    virtual std::string header() const = 0;
    // Appends the output row of the record.
    virtual void row(std::string& out, const Record& record, const Outcome& outcome) const = 0;
};

// CSV: the header's columns as the header describes them, each input cell as it was given,
// then the result texts with the dialect's decimal mark, Warn and the message.
std::unique_ptr<RowWriter> csvRows(const Header& header, Dialect dialect);

// JSON Lines: one object for each row, as jsonObject() writes it, with the row's line first
// and its kept columns last ("kept", by name; a name given to several columns gets its column
// number after an underscore).
std::unique_ptr<RowWriter> jsonLines(const Header& header);

}  // namespace nestry::cli
