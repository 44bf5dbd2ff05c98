// The host's payroll-function library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolt3::host {

class PayrollFunctions {
public:
    virtual ~PayrollFunctions() = default;

    // A named parameter of a concept (key) as text; d1 when it is not
    // defined, an empty text when it is defined empty.
    virtual std::string VARCPTGEN(std::string_view name, std::string_view d1, std::string_view d2,
                                  std::string_view key,
                                  std::optional<std::uint8_t> b = std::nullopt) = 0;
    // Amount paid to employee emp in the concepts of a grouping from day
    // first to day last, both included; 0 for a blank grouping.
    virtual double O_SALPRO(std::string_view id2, std::string_view type, std::string_view emp,
                            std::string_view grouping, std::int32_t first, std::int32_t last,
                            std::uint8_t option) = 0;
    // The withholding-table row of a class covering a base in UVT: returns
    // greater than 0 and fills TIM, or 0 and clears TIM.
    virtual std::uint8_t O_TABIMP(std::string_view tableClass, double base) = 0;
    // A legal value (key "UVT") for a year; 0 when missing.
    virtual double LEERESSO_P(std::string_view key, std::string_view year, std::uint8_t a,
                              std::uint8_t b) = 0;
    // Declared worker variable n of the current employee; 0 when missing.
    virtual double LEERVRBTRB(std::uint8_t n) = 0;
    // Absence days of the current employee in a grouping, type and range.
    virtual double O_REVAPE(std::string_view grouping, std::int32_t first, std::int32_t last,
                            std::string_view type, std::uint8_t trace) = 0;
    // The text as an SQL string literal.
    virtual std::string FNSQLFMT(std::string_view text) = 0;
};

}  // namespace kolt3::host
