#include "Csv.h"

namespace nestry::cli {

bool CsvReader::next(std::vector<std::string>& fields) {
    fields.clear();
    if (in_.peek() == std::char_traits<char>::eof()) {
        return false;
    }
    std::string field;
    bool quoted = false;
    char c = 0;
    while (in_.get(c)) {
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (in_.peek() == '"') {
                in_.get(c);
                field += '"';
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            break;
        } else if (c == '\r' && in_.peek() == '\n') {
            in_.get(c);
            break;
        } else {
            field += c;
        }
    }
    fields.push_back(std::move(field));
    return true;
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace nestry::cli
