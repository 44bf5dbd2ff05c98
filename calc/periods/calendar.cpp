/*
 * Converts the employee's seniority date to a day number and tells which calendar applies.
 */
#include "calc/periods/calendar.h"

#include "base/dates.h"
#include "base/text.h"

namespace kolt3 {

std::int32_t seniorityDate(host::Host& h) { return packedToDay(h.data.emp().F_ANTIGUEDAD); }

bool realDayCalendar(const CalcContext& c) { return upper(c.Prf_TipCld.trimmed()) == "J"; }

}  // namespace kolt3
