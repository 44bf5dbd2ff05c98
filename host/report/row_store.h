// The detail rows of a report, kept out of memory: each row's values are
// appended to an unnamed file in the temporary folder ($TMPDIR, else /tmp)
// through a buffer of 1 MiB, and read back a page of rows at a time. When
// no such file can be made or written, the rows stay in memory instead.
// Each value is kept as its length (a byte, or 255 and two bytes) and its
// bytes; a value is cut at 65,535 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolt3::report {

class RowStore {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(RowStore&& other) noexcept;
    RowStore& operator=(RowStore&& other) noexcept;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Drops every row (and the file).
    void clear();
    // Appends a row of fields values; values beyond fields are left out,
    // missing ones are empty.
    void append(const std::vector<std::string>& values, std::size_t fields);
    std::size_t rows() const { return rowAt_.size(); }
    // Rows first .. first + count - 1, each as its fields values.
    void read(std::size_t first, std::size_t count, std::size_t fields,
              std::vector<std::vector<std::string>>& out) const;
    // Whether the rows are in the file (false: in memory).
    bool spilled() const { return fd_ >= 0; }

private:
    void flush();
    void keepInMemory();

    int fd_ = -1;
    bool tried_ = false;         // a file was asked for
    std::uint64_t flushed_ = 0;  // bytes in the file; the buffer holds those after them
    std::string buffer_;
    std::vector<std::uint64_t> rowAt_;  // each row's first byte
};

}  // namespace kolt3::report
