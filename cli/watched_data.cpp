/*
 * Forwards calls to the wrapped data library and keeps tallies of what happened to employee
 * writes. Between beginEmployee and the end of the unit, successes and the first failure are held
 * apart, and they reach the run's totals only when the unit is kept. Writes made outside a unit
 * count at once.
 */
#include "cli/watched_data.h"

#include "base/text.h"

namespace kolt3::cli {

bool WatchedData::next(host::File file) {
    const bool fetched = inner().next(file);
    if (fetched && file == host::File::EMP && onEmployee_) onEmployee_(inner().emp());
    return fetched;
}

void WatchedData::add(host::File file) {
    inner().add(file);
    afterWrite(file);
}

void WatchedData::put(host::File file) {
    inner().put(file);
    afterWrite(file);
}

void WatchedData::afterWrite(host::File file) {
    if (file != host::File::EMP && file != host::File::EMV) return;
    // The error state is read right after the forwarded write, before another call can replace it.
    // A successful EMV write counts nothing; only EMP writes add to the written totals.
    if (inner().errorCode() == 0) {
        if (file != host::File::EMP) return;
        if (inUnit_) ++unitWritten_;
        else ++written_;
        return;
    }
    std::string error = inner().errorText() + " " + inner().fileInError() + " " +
                        std::to_string(inner().errorCode());
    if (!inner().dataSourceMessage().empty()) error += ": " + inner().dataSourceMessage();
    const std::string employee(rtrim(file == host::File::EMV ? inner().emv().EMPLEADO.str()
                                                             : inner().emp().EMPLEADO.str()));
    // Outside a unit each failed write counts by itself. Inside one, only the first failure is
    // remembered, so an employee with three failed writes still counts once.
    if (!inUnit_) return countFailure(employee, error);
    if (!unitFailed_) {
        unitFailed_ = true;
        unitEmployee_ = employee;
        unitError_ = error;
    }
}

void WatchedData::countFailure(const std::string& employee, const std::string& error) {
    // The old value is tested, so only the failure that moves the count from 0 to 1 sets the code
    // and error reported as first.
    if (notUpdated_++ == 0) {
        firstEmployee_ = employee;
        firstError_ = error;
    }
}

// A unit still open is closed through keepEmployee first, so its tallies are settled before the
// resets below erase them.
void WatchedData::beginEmployee() {
    if (inUnit_) keepEmployee();
    inner().beginEmployee();
    inUnit_ = true;
    unitFailed_ = false;
    unitWritten_ = 0;
}

// Keeping a unit with a failed write discards it instead: with two EMP writes done and one failed,
// written_ stays as it was, notUpdated_ grows by 1 and the host undoes the unit. Without an open
// unit the call is just forwarded.
void WatchedData::keepEmployee() {
    if (!inUnit_) return inner().keepEmployee();
    inUnit_ = false;
    if (!unitFailed_) {
        written_ += unitWritten_;
        return inner().keepEmployee();
    }
    // Part of the employee's writes failed: none of them stays.
    countFailure(unitEmployee_, unitError_);
    inner().discardEmployee();
}

// A unit the caller discards changes neither total; its leftover tallies are reset by the next
// beginEmployee.
void WatchedData::discardEmployee() {
    inUnit_ = false;
    inner().discardEmployee();
}

}  // namespace kolt3::cli
