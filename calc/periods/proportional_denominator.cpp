#include "calc/periods/proportional_denominator.h"

#include "base/dates.h"
#include "base/number_text.h"
#include "base/text.h"
#include "calc/periods/calendar.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// Real calendar days; "P" as stored (no trimming, no upper-casing) gives
// months, every other mode scales the denominator by the year's fraction.
void proportionalRealDays(CalcContext& c) {
    c.DIAS = c.FechaFinal - c.F_I + 1;
    if (sameText(c.PrfDen1Prop.str(), "P")) {
        c.DENOMG = c.DIAS / 30;
    } else {
        c.DENOMG = (c.DIAS * c.DENOMG) / 365;
    }
}

// The 360-day calendar: the end day is capped at 30, the start day is not.
// "PM" and "PC" keep the scaled denominator only for a nearly full year of
// a thirteen-month denominator; otherwise every mode but "P" gives months.
void proportional360(CalcContext& c, host::Host& h) {
    c.DIAS =
        static_cast<double>(days360EndCapped(truncateWhole(c.F_I), truncateWhole(c.FechaFinal)));
    trace(c, h, " EPrfDen1Prop DIAS$ ", c.DIAS, " DENOMG$ ", c.DENOMG, " PrfDen1Prop ",
          c.PrfDen1Prop);
    const std::string mode = upper(c.PrfDen1Prop.trimmed());
    const double scaled = (c.DIAS * c.DENOMG) / 360;
    const double months = c.DIAS / 30;
    if (mode == "P") {
        c.DENOMG = scaled;
    } else if (mode == "PM") {
        c.DENOMG = c.DENOMG == 13 && c.DIAS > 330 ? scaled : months;
    } else if (mode == "PC") {
        c.DENOMG = c.DENOMG == 13 && c.DIAS > 359 ? scaled : months;
    } else {
        c.DENOMG = months;
    }
}

}  // namespace

void PROPDENO_(CalcContext& c, host::Host& h) {
    if (realDayCalendar(c)) {
        proportionalRealDays(c);
    } else {
        proportional360(c, h);
    }
    trace(c, h, " EN PROPDENO_ FECHA FINAL ", D6{c.FechaFinal}, " FECHA INICIAL ", D6{c.F_I},
          " DIAS$ ", c.DIAS, " DENOMG$ ", c.DENOMG, " PrfDen1Prop ", c.PrfDen1Prop);
}

}  // namespace kolt3
