// The data library of a run as the command sees it: every call goes to the
// host unchanged, and the command learns what the policy does not report.
// A record write that fails (EMP put, EMV add or put) is counted and the
// employee's unit is undone when it ends, so that employee is not updated
// at all rather than half; each employee fetched is passed on for the
// progress line.
#pragma once

#include <functional>
#include <string>

#include "host/data_library.h"

namespace kolt3::cli {

class WatchedData final : public host::DataLibrary {
public:
    using EmployeeFetched = std::function<void(const host::EmpRecord&)>;
    explicit WatchedData(host::DataLibrary& host, EmployeeFetched onEmployee = {})
        : host_(host), onEmployee_(std::move(onEmployee)) {}

    // Employees with a write that failed, and the first of them (its code,
    // in the host's text) with the error.
    long employeesNotUpdated() const { return notUpdated_; }
    const std::string& firstNotUpdated() const { return firstEmployee_; }
    const std::string& firstWriteError() const { return firstError_; }
    // Employee records written back in units that were kept.
    long employeesWritten() const { return written_; }

    host::Globals& globals() override { return host_.globals(); }
    host::EmpRecord& emp() override { return host_.emp(); }
    host::PrfRecord& prf() override { return host_.prf(); }
    host::VsyRecord& vsy() override { return host_.vsy(); }
    host::CptRecord& cpt() override { return host_.cpt(); }
    host::TimRecord& tim() override { return host_.tim(); }
    host::EmvRecord& emv() override { return host_.emv(); }
    host::TnmRecord& tnm() override { return host_.tnm(); }
    Text<1500>& rru() override { return host_.rru(); }
    void setSelection(host::File file, std::string_view sql) override {
        host_.setSelection(file, sql);
    }
    bool next(host::File file) override;
    void clear(host::File file) override { host_.clear(file); }
    void get(host::File file) override { host_.get(file); }
    void add(host::File file) override;
    void put(host::File file) override;
    void append(host::File file) override { host_.append(file); }
    std::string errorText() const override { return host_.errorText(); }
    int errorCode() const override { return host_.errorCode(); }
    std::string fileInError() const override { return host_.fileInError(); }
    std::string dataSourceMessage() const override { return host_.dataSourceMessage(); }
    void beginEmployee() override;
    void keepEmployee() override;
    void discardEmployee() override;

private:
    void afterWrite(host::File file);
    void countFailure(const std::string& employee, const std::string& error);

    host::DataLibrary& host_;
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
