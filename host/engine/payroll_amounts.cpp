/*
 * Numbers concept codes, records which of them belong to each grouping, and adds up one employee's
 * amounts for a grouping over a range of days. GroupingTable gives a code its number, and
 * EmployeeAmounts::sum() uses the number in each row as an index into the grouping's flags. Rows
 * and flags must therefore be numbered by the same table, with no clear() in between.
 */
#include "host/engine/payroll_amounts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kolt3::host {

// The result spans any gap between the two: days 1 to 5 joined with 10 to 12 give 1 to 12.
DayRange DayRange::joined(DayRange r) const {
    if (r.empty()) return *this;
    if (empty()) return r;
    return {std::min(first, r.first), std::max(last, r.last)};
}

// ---- GroupingTable -----------------------------------------------------------

namespace {

constexpr std::size_t kRecentCodes = 64;  // a power of two

// An FNV-1a hash whose high bits are folded into the low ones. The mask keeps it within 0 to 63,
// and reaches every slot only because the size is a power of two.
std::size_t recentSlot(std::string_view code) {
    std::uint32_t h = 2166136261U;
    for (const char ch : code) h = (h ^ static_cast<unsigned char>(ch)) * 16777619U;
    return (h ^ (h >> 15)) & (kRecentCodes - 1);
}

}  // namespace

std::uint32_t GroupingTable::codeId(std::string_view code) {
    if (recent_.empty()) recent_.resize(kRecentCodes);
    Recent& recent = recent_[recentSlot(code)];
    // Codes that share a slot replace each other, which costs a search in ids_ but cannot give a
    // wrong number, as the text is compared. The test on 0 keeps an empty code from matching an
    // unused slot.
    if (recent.id != 0 && recent.code == code) return recent.id;
    std::uint32_t id = 0;
    const auto found = ids_.find(code);
    if (found != ids_.end()) {
        id = found->second;
    } else {
        id = static_cast<std::uint32_t>(ids_.size() + 1);  // 0: no code
        ids_.emplace(std::string(code), id);
    }
    recent.code.assign(code);
    recent.id = id;
    return id;
}

void GroupingTable::add(std::string_view grouping, std::string_view conceptCode) {
    const std::uint32_t id = codeId(conceptCode);
    GroupMembers& members = groupings_[std::string(grouping)];
    // The flags reach only as far as the highest number added: number 5 in a new grouping makes
    // six. sum() takes numbers beyond the end as not in the grouping.
    if (members.size() <= id) members.resize(id + 1, 0);
    members[id] = 1;
}

const GroupMembers* GroupingTable::members(std::string_view grouping) const {
    const auto found = groupings_.find(grouping);
    return found == groupings_.end() ? nullptr : &found->second;
}

void GroupingTable::clear() {
    ids_.clear();
    groupings_.clear();
    // Numbering starts again at 1, so a remembered code would bring back a number now given to
    // another.
    recent_.clear();
}

// ---- EmployeeAmounts ---------------------------------------------------------

void EmployeeAmounts::reset(std::string employee, DayRange covered) {
    employee_ = std::move(employee);
    covered_ = covered;
    loaded_ = true;
    sorted_ = true;
    rows_.clear();
}

double EmployeeAmounts::sum(const GroupMembers& members, DayRange r,
                            std::optional<std::uint32_t> type) {
    if (!sorted_) {
        std::sort(rows_.begin(), rows_.end(), [](const AmountRow& a, const AmountRow& b) {
            // Rows of one day are put in order as well, because a floating-point sum can depend on
            // the order of its terms.
            return a.day != b.day ? a.day < b.day : a.order < b.order;
        });
        sorted_ = true;
    }
    // The rows are in date order: only those of the range are looked at.
    const auto from =
        std::lower_bound(rows_.begin(), rows_.end(), r.first,
                         [](const AmountRow& row, std::int32_t day) { return row.day < day; });
    double total = 0.0;
    for (auto it = from; it != rows_.end() && it->day <= r.last; ++it) {
        const AmountRow& row = *it;
        if (row.conceptId >= members.size() || members[row.conceptId] == 0) continue;
        if (type && row.type != *type) continue;
        total += row.amount;
    }
    // A total that overflowed or became NaN is given as 0.
    return std::isfinite(total) ? total : 0.0;
}

}  // namespace kolt3::host
