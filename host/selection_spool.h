// The employee selection of a run, read to its end before the walk starts
// (so rows the walk writes are neither fetched again nor skipped) and kept
// in an unnamed temporary file rather than in memory, so a run's memory
// does not grow with the number of employees.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "host/records.h"

namespace kolt3::host {

// An EMP row as read: the record the buffer is compared with on put, and
// the stored code that finds the row (UTF-8; none when the selection has
// no EMPLEADO column).
struct SelectedEmployee {
    EmpRecord stored;
    std::optional<std::string> key;
};

class SelectionSpool {
public:
    SelectionSpool() = default;
    ~SelectionSpool();
    SelectionSpool(const SelectionSpool&) = delete;
    SelectionSpool& operator=(const SelectionSpool&) = delete;

    // Starts a new selection; false with the system's message when the
    // temporary file cannot be made.
    bool start(std::string& error);
    // False with the system's message when the row cannot be written.
    bool add(const SelectedEmployee& row, std::string& error);
    // Ends the writing; the rows are then read back in order.
    bool finish(std::string& error);
    // The next row; false at the end (or on a read error, with error set).
    bool next(SelectedEmployee& row, std::string& error);
    // Drops the rows.
    void clear();

    long rows() const { return rows_; }

private:
    std::FILE* file_ = nullptr;
    long rows_ = 0;
    long read_ = 0;
};

}  // namespace kolt3::host
