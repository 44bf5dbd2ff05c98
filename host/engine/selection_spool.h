// The employee selection of a run, read to its end before the walk starts
// (so rows the walk writes are neither fetched again nor skipped) and kept
// in an unnamed temporary file rather than in memory, so a run's memory
// does not grow with the number of employees. The file is made in the
// folder TMPDIR names (/tmp without it) and unlinked at once.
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

    // The folder the spool is made in: TMPDIR, or /tmp when it is unset or
    // empty.
    static std::string folder();
    // Why no spool can be written in folder() (the message names the folder
    // and the system's error), or nothing: a spool is made and a block
    // written to it, as a run would.
    static std::optional<std::string> unusable();

    // Starts a new selection; false with a message naming the folder and
    // the system's error when the temporary file cannot be made.
    bool start(std::string& error);
    // False with such a message when the row cannot be written (a full
    // disk may show only at finish).
    bool add(const SelectedEmployee& row, std::string& error);
    // Ends the writing; the rows are then read back in order.
    bool finish(std::string& error);
    // The next row; false at the end (or on a read error, with error set).
    bool next(SelectedEmployee& row, std::string& error);
    // Drops the rows.
    void clear();

    long rows() const { return rows_; }

private:
    std::string failure(const char* what, int errorNumber) const;

    std::FILE* file_ = nullptr;
    std::string folder_;
    long rows_ = 0;
    long read_ = 0;
};

}  // namespace kolt3::host
