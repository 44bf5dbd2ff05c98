// The data library of a run as the command sees it: every call goes to the
// host unchanged, and the command learns what the policy does not report.
// A record write that fails (EMP put, EMV add or put) is counted and the
// employee's unit is undone when it ends, so that employee is not updated
// at all rather than half; each employee fetched is passed on for the
// progress line.
#pragma once

#include <functional>
#include <string>

#include "host/forwarding_data_library.h"

namespace kolt3::cli {

class WatchedData final : public host::ForwardingDataLibrary {
public:
    using EmployeeFetched = std::function<void(const host::EmpRecord&)>;
    explicit WatchedData(host::DataLibrary& host, EmployeeFetched onEmployee = {})
        : ForwardingDataLibrary(host), onEmployee_(std::move(onEmployee)) {}

    // Employees with a write that failed, and the first of them (its code,
    // in the host's text) with the error.
    long employeesNotUpdated() const { return notUpdated_; }
    const std::string& firstNotUpdated() const { return firstEmployee_; }
    const std::string& firstWriteError() const { return firstError_; }
    // Employee records written back in units that were kept.
    long employeesWritten() const { return written_; }

    bool next(host::File file) override;
    void add(host::File file) override;
    void put(host::File file) override;
    void beginEmployee() override;
    void keepEmployee() override;
    void discardEmployee() override;

private:
    void afterWrite(host::File file);
    void countFailure(const std::string& employee, const std::string& error);

    EmployeeFetched onEmployee_;
    bool inUnit_ = false;
    bool unitFailed_ = false;
    long unitWritten_ = 0;
    std::string unitEmployee_;
    std::string unitError_;
    long notUpdated_ = 0;
    long written_ = 0;
    std::string firstEmployee_;
    std::string firstError_;
};

}  // namespace kolt3::cli
