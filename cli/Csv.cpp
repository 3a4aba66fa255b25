#include "Csv.h"

#include <algorithm>
#include <utility>

#include "Text.h"

namespace nestry::cli {

namespace {

constexpr std::size_t kFirstChunk = std::size_t{1} << 12;
constexpr std::size_t kChunk = std::size_t{1} << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kFewestFields = 16;

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The next field slot of a record, reusing the strings of the previous one.
std::string& nextSlot(std::vector<std::string>& fields, std::size_t& count) {
    if (count == fields.size()) {
        fields.emplace_back();
    }
    std::string& field = fields[count++];
    field.clear();
    return field;
}

}  // namespace

void CsvReader::setSeparator(char separator) {
    separator_ = separator;
    special_.fill(false);
    for (char c : {separator, '"', '\n', '\r'}) {
        special_[static_cast<unsigned char>(c)] = true;
    }
}

void CsvReader::start() {
    if (!started_) {
        started_ = true;
        if (available(kByteOrderMark.size() - 1) &&
            std::string_view(buffer_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            pos_ = kByteOrderMark.size();
        }
    }
}

namespace {

bool isSeparatorChoice(char c) {
    return c == ',' || c == ';' || c == '\t';
}

// The separator that Excel's first line "sep=;" names: the line may be quoted and padded with
// separators by a spreadsheet that saved it again.
std::optional<char> excelSeparator(std::string_view line) {
    const bool quoted = line.starts_with('"');
    if (quoted) {
        line.remove_prefix(1);
    }
    if (line.size() < 5 || !sameName(line.substr(0, 4), "sep=")) {
        return std::nullopt;
    }
    const char separator = line[4];
    line.remove_prefix(5);
    if (quoted && line.starts_with('"')) {
        line.remove_prefix(1);
    }
    const bool padding = std::all_of(line.begin(), line.end(), [separator](char c) {
        return c == separator || isSeparatorChoice(c) || isBlank(c);
    });
    // A mark between fields: a tab or ASCII punctuation, but not the quote.
    const bool punctuation =
        (separator > ' ' && separator < '0') || (separator > '9' && separator < 'A') ||
        (separator > 'Z' && separator < 'a') || (separator > 'z' && separator < '\x7F');
    if (!padding || separator == '"' || !(punctuation || separator == '\t')) {
        return std::nullopt;
    }
    return separator;
}

}  // namespace

CsvReader::Preamble CsvReader::passPreamble() {
    start();
    Preamble preamble;
    std::optional<char>& named = preamble.separator;
    for (bool more = true; more;) {
        std::size_t end = pos_;
        while (end - pos_ <= maxRecordBytes_ && available(end) && !isLineEnd(buffer_[end])) {
            ++end;
        }
        if (end - pos_ > maxRecordBytes_) {
            break;
        }
        const std::string_view line(buffer_.data() + pos_, end - pos_);
        const std::optional<char> separator = named ? std::nullopt : excelSeparator(line);
        if (!separator && !line.starts_with("#TYPE ")) {
            break;
        }
        named = named ? named : separator;
        more = available(end);
        pos_ = more ? afterLineEnd(end) : end;
        ++nextLine_;
        ++preamble.lines;
    }
    return preamble;
}

char CsvReader::guessSeparator() {
    start();
    std::size_t i = pos_;
    const auto within = [&] { return i - pos_ <= maxRecordBytes_ && available(i); };
    // Passes over empty rows, which a spreadsheet writes as separators alone.
    for (std::size_t line = i; within(); line = i) {
        while (within() && !isLineEnd(buffer_[i]) &&
               (isBlank(buffer_[i]) || isSeparatorChoice(buffer_[i]))) {
            ++i;
        }
        if (!within()) {
            return ',';
        }
        if (!isLineEnd(buffer_[i])) {
            i = line;
            break;
        }
        i = afterLineEnd(i);
    }
    bool quoted = false;
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    std::size_t tabs = 0;
    for (; within(); ++i) {
        const char c = buffer_[i];
        if (c == '"') {
            quoted = !quoted;  // a doubled quote inside a field turns twice
        } else if (!quoted) {
            if (isLineEnd(c)) {
                break;
            }
            commas += c == ',' ? 1 : 0;
            semicolons += c == ';' ? 1 : 0;
            tabs += c == '\t' ? 1 : 0;
        }
    }
    if (tabs > commas + semicolons) {
        return '\t';
    }
    return semicolons > 0 && commas == 0 ? ';' : ',';
}

bool CsvReader::fill(std::size_t at) {
    while (at >= buffer_.size()) {
        if (end_) {
            return false;
        }
        // Blocks grow from 4 KiB to 64 KiB: small inputs stay cheap, large ones go in few reads.
        // Less where the stream says it holds less (a string, a small file): the first block
        // then takes it all, and one byte more shows its end.
        const std::size_t old = buffer_.size();
        std::size_t block = std::clamp(old, kFirstChunk, kChunk);
        if (const std::streamsize ready = in_.rdbuf()->in_avail();
            ready > 0 && static_cast<std::size_t>(ready) < block) {
            block = static_cast<std::size_t>(ready) + 1;
        }
        buffer_.resize(old + block);
        in_.read(buffer_.data() + old, static_cast<std::streamsize>(block));
        const auto got = static_cast<std::size_t>(in_.gcount());
        buffer_.resize(old + got);
        if (got < block) {  // read() stops short only at the end or on an error
            end_ = true;
            failed_ = in_.bad();
        }
    }
    return true;
}

std::size_t CsvReader::afterLineEnd(std::size_t at) {
    return buffer_[at] == '\r' && available(at + 1) && buffer_[at + 1] == '\n' ? at + 2 : at + 1;
}

void CsvReader::skipRest() {
    State state = skip_;
    skip_ = State::Done;
    std::size_t i = pos_;
    const auto endAt = [&](std::size_t lineEnd) {
        pos_ = afterLineEnd(lineEnd);
        ++nextLine_;
        state = State::Done;
    };
    while (state != State::Done) {
        if (i >= buffer_.size()) {
            buffer_.clear();  // what is skipped is dropped as it is read
            i = 0;
            if (!available(0)) {
                pos_ = 0;
                return;
            }
        }
        const char c = buffer_[i];
        switch (state) {
            case State::Done:
                break;
            case State::LineRest:
                if (isLineEnd(c)) {
                    endAt(i);
                } else {
                    ++i;
                }
                break;
            case State::FieldStart:
                if (c == '"') {
                    state = State::Quoted;
                    ++i;
                } else {
                    state = State::Unquoted;
                }
                break;
            case State::Unquoted:
                if (c == separator_) {
                    state = State::FieldStart;
                    ++i;
                } else if (c == '"') {
                    state = State::LineRest;  // malformed: the record ends with its line
                } else if (isLineEnd(c)) {
                    endAt(i);
                } else {
                    ++i;
                }
                break;
            case State::Quoted:
                if (c == '"') {
                    if (available(i + 1) && buffer_[i + 1] == '"') {
                        i += 2;  // a doubled quote stands for one
                    } else {
                        state = State::AfterQuote;
                        ++i;
                    }
                } else {
                    if (c == '\n' || (c == '\r' && !(available(i + 1) && buffer_[i + 1] == '\n'))) {
                        ++nextLine_;
                    }
                    ++i;
                }
                break;
            case State::AfterQuote:
                if (c == separator_) {
                    state = State::FieldStart;
                    ++i;
                } else if (isLineEnd(c)) {
                    endAt(i);
                } else {
                    state = State::LineRest;  // text after the closing quote
                }
                break;
        }
    }
}

void CsvReader::malformed(std::size_t resume, std::size_t line, std::string_view what) {
    // Named by the line where the row begins, as every refused row is; where the fault lies
    // further down (a quoted field across lines), that line too.
    error_ = "line ";  // made in place: a broken file may have a fault on every line
    error_ += std::to_string(line_);
    error_ += what;
    if (line != line_) {
        error_ += " (on line ";
        error_ += std::to_string(line);
        error_ += ')';
    }
    nextLine_ = line;
    pos_ = resume;
    skip_ = State::LineRest;  // only on the next call: the rest of the line may never end
}

void CsvReader::tooLong(std::size_t at, State state, std::size_t line) {
    error_ = "line ";
    error_ += std::to_string(line_);
    error_ += ": the row is longer than ";
    error_ += std::to_string(maxRecordBytes_);
    error_ += " bytes";
    nextLine_ = line;
    pos_ = at;
    skip_ = state;
}

bool CsvReader::next(std::vector<std::string>& fields, std::string* quoted) {
    error_.clear();
    zeroByte_ = false;
    if (skip_ != State::Done) {
        skipRest();
    }
    if (pos_ >= kChunk) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    start();
    if (fields.capacity() == 0) {
        fields.reserve(kFewestFields);  // grown one field at a time, a record's fields came late
    }
    if (quoted) {
        quoted->clear();
    }
    if (!available(pos_)) {
        fields.clear();
        return false;
    }

    line_ = nextLine_;
    const std::size_t start = pos_;
    std::size_t lines = 0;  // line ends inside quoted fields so far
    std::size_t count = 0;
    std::size_t i = start;
    const auto fail = [&](std::size_t resume, std::size_t line, std::string_view what) {
        malformed(resume, line, what);
        zeroByte_ =
            std::string_view(buffer_).substr(start, i - start).find('\0') != std::string_view::npos;
        fields.clear();
        if (quoted) {
            quoted->clear();
        }
        return true;
    };
    const auto overlong = [&](State state) {
        tooLong(i, state, line_ + lines);
        fields.clear();
        if (quoted) {
            quoted->clear();
        }
        return true;
    };
    for (;;) {
        std::string& field = nextSlot(fields, count);
        const bool isQuoted = available(i) && buffer_[i] == '"';
        if (quoted) {
            quoted->push_back(isQuoted ? '\1' : '\0');
        }
        if (isQuoted) {
            const std::size_t quote = i;
            const std::size_t quoteLine = line_ + lines;
            for (++i;; ++i) {
                if (i - start > maxRecordBytes_) {
                    return overlong(State::Quoted);
                }
                if (!available(i)) {
                    return fail(quote, quoteLine, ": a quoted field is not closed");
                }
                const char c = buffer_[i];
                if (c != '"' && !isLineEnd(c)) {
                    // Text up to the next quote or line end goes in at once, within the bound:
                    // R quotes every text it writes.
                    const std::size_t limit = std::min(buffer_.size(), start + maxRecordBytes_ + 1);
                    const std::size_t run = i;
                    while (i + 1 < limit && buffer_[i + 1] != '"' && !isLineEnd(buffer_[i + 1])) {
                        ++i;
                    }
                    field.append(buffer_.data() + run, i + 1 - run);
                    continue;
                }
                if (c == '"') {
                    if (!available(i + 1) || buffer_[i + 1] != '"') {
                        ++i;
                        break;
                    }
                    ++i;  // a doubled quote stands for one
                } else if (c == '\n' ||
                           (c == '\r' && !(available(i + 1) && buffer_[i + 1] == '\n'))) {
                    ++lines;
                }
                field += c;
            }
            if (available(i) && buffer_[i] != separator_ && !isLineEnd(buffer_[i])) {
                return fail(i, line_ + lines, ": text after the closing quote of a field");
            }
        } else {
            const std::size_t begin = i;
            while (available(i)) {
                // Scan what has been read at once; only its end asks for more.
                const std::size_t limit = std::min(buffer_.size(), start + maxRecordBytes_ + 1);
                while (i < limit && !isSpecial(buffer_[i])) {
                    ++i;
                }
                if (i - start > maxRecordBytes_) {
                    return overlong(State::Unquoted);
                }
                if (i < buffer_.size()) {
                    break;
                }
            }
            if (available(i) && buffer_[i] == '"') {
                return fail(i, line_ + lines, ": a quote inside an unquoted field");
            }
            // Appended to the emptied slot: assign would first work out whether the text
            // overlaps the string, at every field of every row.
            field.append(buffer_.data() + begin, i - begin);
        }
        if (!available(i)) {
            nextLine_ = line_ + lines;
            break;
        }
        if (buffer_[i] == separator_) {
            ++i;
            continue;
        }
        i = afterLineEnd(i);
        nextLine_ = line_ + lines + 1;
        break;
    }
    pos_ = i;
    fields.resize(count);
    return true;
}

bool needsQuotes(std::string_view text, char separator) {
    return std::any_of(text.begin(), text.end(),
                       [separator](char c) { return c == separator || c == '"' || isLineEnd(c); });
}

bool needsQuotesInHeader(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return isSeparatorChoice(c) || c == '"' || isLineEnd(c); });
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

std::string csvField(std::string_view text, char separator) {
    if (!needsQuotes(text, separator)) {
        return std::string(text);
    }
    std::string quoted;
    appendQuoted(quoted, text);
    return quoted;
}

}  // namespace nestry::cli
