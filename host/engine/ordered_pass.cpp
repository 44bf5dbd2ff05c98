#include "host/engine/ordered_pass.h"

namespace kolt3::host {

namespace {

// The walk skips forward over at most this many rows of employees it does
// not need before it starts the pass again.
constexpr int kMaxSkipped = 256;

}  // namespace

bool OrderedPass::holds(const std::string& employee, DayRange days) const {
    return days.first == days_.first && days.last == days_.last &&
           (employee > from_ || (fromIncluded_ && employee == from_));
}

void OrderedPass::started(const std::string& employee, DayRange days) {
    days_ = days;
    from_ = employee;
    fromIncluded_ = true;
}

void OrderedPass::walk(const std::string& employee, DayRange days, bool ahead, GroupingTable& codes,
                       EmployeeAmounts& out) {
    if (!ahead) {
        start(employee, days);
    } else {
        int skipped = 0;
        while (!atEnd_ && current_ < employee) {
            if (++skipped > kMaxSkipped) {
                start(employee, days);
                break;
            }
            step();
        }
    }
    while (!atEnd_ && current_ == employee) {
        takeCurrent(codes, out);
        step();
    }
    from_ = employee;
    fromIncluded_ = false;
}

}  // namespace kolt3::host
