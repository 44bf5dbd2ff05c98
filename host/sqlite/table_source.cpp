/*
 * Reads a table of an open SQLite database row by row and hands each row out as text.
 * FileTables::rows prepares one SELECT over all columns on the caller's connection; the reader
 * takes its column names from that statement, then steps it once per call of next. The texts of a
 * row are views into the statement or into the reader's own strings, so they must be used or
 * copied before the next call.
 */
#include "host/sqlite/table_source.h"

#include <charconv>

#include "host/sqlite/database.h"

namespace kolt3::sqlite {

namespace {

class FileTableRows final : public host::TableRows {
public:
    FileTableRows(sqlite3* db, const std::string& table) : rows_(db, "SELECT * FROM " + table) {
        const int count = sqlite3_column_count(rows_.get());
        for (int i = 0; i < count; ++i) columns_.emplace_back(sqlite3_column_name(rows_.get(), i));
        numbers_.resize(columns_.size());
    }

    const std::vector<std::string>& columns() const override { return columns_; }

    bool next(std::vector<std::optional<std::string_view>>& values) override {
        if (!rows_.step()) return false;
        sqlite3_stmt* s = rows_.get();
        values.resize(columns_.size());
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i) values[i] = value(s, i);
        return true;
    }

private:
    std::optional<std::string_view> value(sqlite3_stmt* s, int column) {
        // An integer or real has no text of its own to point at, so it is written into the string
        // kept for its column. With one string for the whole row, a second number would overwrite
        // the first while its view is still in use.
        std::string& number = numbers_[column];
        switch (sqlite3_column_type(s, column)) {
            case SQLITE_NULL: return std::nullopt;
            case SQLITE_INTEGER:
                number = std::to_string(sqlite3_column_int64(s, column));
                return number;
            case SQLITE_FLOAT: {
                char buffer[32];
                // Without a precision, to_chars gives the shortest text that reads back as the
                // same double: 0.1 becomes "0.1". The longest such text has 24 characters, so 32
                // are enough.
                const auto end =
                    std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(s, column))
                        .ptr;
                number.assign(buffer, end);
                return number;
            }
            default: break;
        }
        // The text is asked for before its length, because sqlite3_column_text may convert the
        // value and sqlite3_column_bytes then gives the length of the converted form. Taking the
        // length from SQLite also keeps texts that contain a zero byte whole.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
    }

    Statement rows_;
    std::vector<std::string> columns_;
    std::vector<std::string> numbers_;  // the text of each numeric value of the row
};

}  // namespace

std::unique_ptr<host::TableRows> FileTables::rows(const std::string& table) {
    return std::make_unique<FileTableRows>(db_, table);
}

}  // namespace kolt3::sqlite
