// The employees a run recorder saw, in the order fetched, kept out of
// memory: each record is written as it is finished to an unnamed temporary
// file (in TMPDIR, else /tmp) through one 64 KiB buffer, and read back one
// at a time when the run records itself. When no temporary file can be
// made or written, the records stay in memory, so the history is never
// lost for want of disk.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace kolt3::host {

struct EmployeeRecord;

class EmployeeSpool {
public:
    EmployeeSpool() = default;
    ~EmployeeSpool();
    EmployeeSpool(const EmployeeSpool&) = delete;
    EmployeeSpool& operator=(const EmployeeSpool&) = delete;

    void add(const EmployeeRecord& record);
    long size() const { return count_; }
    // Every record added, in order; the spool is left as it was.
    void forEach(const std::function<void(const EmployeeRecord&)>& visit) const;

private:
    void spill();

    std::string buffer_;  // records not yet in the file (or all, without one)
    std::FILE* file_ = nullptr;
    long fileBytes_ = 0;       // the whole records written to the file
    bool fileFailed_ = false;  // the records stay in buffer_
    long count_ = 0;
};

}  // namespace kolt3::host
