#include "cli/watched_data.h"

#include "base/text.h"

namespace kolt3::cli {

bool WatchedData::next(host::File file) {
    const bool fetched = host_.next(file);
    if (fetched && file == host::File::EMP && onEmployee_) onEmployee_(host_.emp());
    return fetched;
}

void WatchedData::add(host::File file) {
    host_.add(file);
    afterWrite(file);
}

void WatchedData::put(host::File file) {
    host_.put(file);
    afterWrite(file);
}

void WatchedData::afterWrite(host::File file) {
    if (file != host::File::EMP && file != host::File::EMV) return;
    if (host_.errorCode() == 0) {
        if (file != host::File::EMP) return;
        if (inUnit_) ++unitWritten_;
        else ++written_;
        return;
    }
    std::string error =
        host_.errorText() + " " + host_.fileInError() + " " + std::to_string(host_.errorCode());
    if (!host_.dataSourceMessage().empty()) error += ": " + host_.dataSourceMessage();
    const std::string employee(
        rtrim(file == host::File::EMV ? host_.emv().EMPLEADO.str() : host_.emp().EMPLEADO.str()));
    if (!inUnit_) return countFailure(employee, error);
    if (!unitFailed_) {
        unitFailed_ = true;
        unitEmployee_ = employee;
        unitError_ = error;
    }
}

void WatchedData::countFailure(const std::string& employee, const std::string& error) {
    if (notUpdated_++ == 0) {
        firstEmployee_ = employee;
        firstError_ = error;
    }
}

void WatchedData::beginEmployee() {
    if (inUnit_) keepEmployee();
    host_.beginEmployee();
    inUnit_ = true;
    unitFailed_ = false;
    unitWritten_ = 0;
}

void WatchedData::keepEmployee() {
    if (!inUnit_) return host_.keepEmployee();
    inUnit_ = false;
    if (!unitFailed_) {
        written_ += unitWritten_;
        return host_.keepEmployee();
    }
    // Part of the employee's writes failed: none of them stays.
    countFailure(unitEmployee_, unitError_);
    host_.discardEmployee();
}

void WatchedData::discardEmployee() {
    inUnit_ = false;
    host_.discardEmployee();
}

}  // namespace kolt3::cli
