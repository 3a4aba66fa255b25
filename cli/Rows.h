#pragma once

// Records held flat: one text for all their fields and errors, and where each lies. A batch
// keeps a chunk of rows so, and a row is copied in as it is read: a vector of strings for
// each row cost an allocation for every row of a small file.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Csv.h"

namespace nestry::cli {

class Rows {
    struct Span {
        std::size_t at;  // in text_
        std::size_t size;
    };
    struct Entry {
        std::size_t line;
        std::size_t first;  // in fields_ and quoted_
        std::size_t count;
        Span error;
    };

  public:
    // One record as read: its line, its fields and which were quoted, or the reader's error.
    // Valid while its rows are neither changed nor gone.
    class Row {
      public:
        std::size_t line() const { return entry().line; }
        std::size_t size() const { return entry().count; }
        std::string_view operator[](std::size_t i) const {
            return rows_->at(rows_->fields_[entry().first + i]);
        }
        bool quoted(std::size_t i) const { return rows_->quoted_[entry().first + i] != '\0'; }
        std::string_view error() const { return rows_->at(entry().error); }

      private:
        friend class Rows;
        Row(const Rows& rows, std::size_t index) : rows_(&rows), index_(index) {}
        const Entry& entry() const { return rows_->entries_[index_]; }

        const Rows* rows_;
        std::size_t index_;
    };

    // No rows, keeping the room the last ones took.
    void clear() {
        text_.clear();
        fields_.clear();
        quoted_.clear();
        entries_.clear();
    }

    // Room for about so many rows of so many fields in all, and so many bytes of text.
    void reserve(std::size_t rows, std::size_t fields, std::size_t bytes) {
        entries_.reserve(rows);
        fields_.reserve(fields);
        quoted_.reserve(fields);
        text_.reserve(bytes);
    }

    void add(const Record& record) {
        entries_.push_back(
            {record.line, fields_.size(), record.fields.size(), append(record.error)});
        for (const std::string& field : record.fields) {
            fields_.push_back(append(field));
        }
        quoted_ += record.quoted;
    }

    std::size_t size() const { return entries_.size(); }
    Row operator[](std::size_t index) const { return Row(*this, index); }

    // The bytes of all fields and errors held.
    std::size_t bytes() const { return text_.size(); }

  private:
    Span append(std::string_view text) {
        const Span span{text_.size(), text.size()};
        text_ += text;
        return span;
    }
    std::string_view at(Span span) const {
        return std::string_view(text_).substr(span.at, span.size);
    }

    std::string text_;
    std::vector<Span> fields_;
    std::string quoted_;  // a character for each field, as in Record
    std::vector<Entry> entries_;
};

using Row = Rows::Row;

}  // namespace nestry::cli
