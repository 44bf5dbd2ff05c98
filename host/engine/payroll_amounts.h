// The payroll amounts of a run held in memory: the groupings (read once a
// run) and the rows of one employee (read once an employee), so every
// accumulation of an employee is a loop over a few hundred rows instead of
// a query. Shared by the database hosts.
//
// Codes are UTF-8 without trailing blanks, compared exactly (so they match
// as the database compares them with trailing blanks ignored).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kolt3::host {

// An inclusive range of day numbers.
struct DayRange {
    std::int32_t first = 0;
    std::int32_t last = -1;  // empty by default

    bool empty() const { return first > last; }
    bool covers(DayRange r) const {
        return r.empty() || (!empty() && first <= r.first && r.last <= last);
    }
    // The smallest range holding both.
    DayRange joined(DayRange r) const;
};

// The concepts of a grouping: by code number, 1 for a member (bytes, not
// bits: a sum tests one for every row it passes).
using GroupMembers = std::vector<std::uint8_t>;

// Codes (concepts, absence types) turned into small numbers, and the
// groupings as sets of concept numbers.
class GroupingTable {
public:
    // The number of a code; new codes get the next number.
    std::uint32_t codeId(std::string_view code);
    // Adds a concept to a grouping.
    void add(std::string_view grouping, std::string_view conceptCode);

    // The concepts of a grouping, by code number; nullptr for a grouping
    // with no concept.
    const GroupMembers* members(std::string_view grouping) const;

    void clear();

private:
    // Found by a string_view, without making a string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
    std::unordered_map<std::string, GroupMembers, Hash, std::equal_to<>> groupings_;
    // The codes numbered last, by a cheap hash of their bytes: the rows of
    // a pass repeat a few codes, found here without hashing each in full.
    struct Recent {
        std::string code;
        std::uint32_t id = 0;  // 0: empty
    };
    std::vector<Recent> recent_;
};

// One stored amount: a payroll value or the days of an absence.
struct AmountRow {
    std::int32_t day = 0;         // the row's date; rows without a valid date are not kept
    std::uint32_t conceptId = 0;  // code number of the concept
    std::uint32_t type = 0;       // code number of the absence type (0 for payroll rows)
    double amount = 0.0;
    std::int64_t order = 0;  // the row's place in its table, so sums add in one order
};

// The rows of one employee in one table, over the days they were read for.
class EmployeeAmounts {
public:
    // Starts the rows of another employee, read for the days of covered.
    void reset(std::string employee, DayRange covered);
    // Rows of more days of the same employee were read.
    void extend(DayRange more) { covered_ = covered_.joined(more); }
    // Rows added in date order (and in table order within a date) stay
    // sorted; only others are sorted before a sum.
    void add(const AmountRow& row) {
        if (sorted_ && !rows_.empty()) {
            const AmountRow& last = rows_.back();
            sorted_ = last.day < row.day || (last.day == row.day && last.order <= row.order);
        }
        rows_.push_back(row);
    }

    bool holds(std::string_view employee, DayRange r) const {
        return loaded_ && employee == employee_ && covered_.covers(r);
    }
    bool holdsEmployee(std::string_view employee) const { return loaded_ && employee == employee_; }
    DayRange covered() const { return covered_; }
    void forget() {
        loaded_ = false;
        rows_.clear();
    }

    // Sum of the amounts of the concepts in members from day first to day
    // last, both included, in date order; of one absence type when given.
    // A sum that overflows reads as 0, like a stored value that is not
    // finite.
    double sum(const GroupMembers& members, DayRange r,
               std::optional<std::uint32_t> type = std::nullopt);

    std::size_t size() const { return rows_.size(); }

private:
    std::string employee_;
    DayRange covered_;
    bool loaded_ = false;
    bool sorted_ = true;
    std::vector<AmountRow> rows_;
};

}  // namespace kolt3::host
