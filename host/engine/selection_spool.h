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
    // Makes a spool in folder() and writes a block to it, as a run would.
    // Returns why no spool can be written there (naming the folder and the
    // system's error), empty when one can.
    [[nodiscard]] static std::string probe();

    // Each call below returns an error text naming the folder and the
    // system's error, empty on success.

    // Starts a new selection (makes the temporary file).
    [[nodiscard]] std::string start();
    // Writes a row (a full disk may show only at finish).
    [[nodiscard]] std::string add(const SelectedEmployee& row);
    // Ends the writing; the rows are then read back in order.
    [[nodiscard]] std::string finish();
    // Reads the next row into row; found is false at the end (and on a
    // read error).
    [[nodiscard]] std::string next(SelectedEmployee& row, bool& found);
    // Drops the rows.
    void clear();

    long rows() const { return rows_; }

private:
    std::string failure(const char* what, int errorNumber) const;

    std::FILE* file_ = nullptr;
    std::string folder_;
    long rows_ = 0;
    long read_ = 0;
    std::string buffer_;  // the record read last
};

}  // namespace kolt3::host
