/*
 * Checks the globals that a run's start leaves for the code that reads them later. Each case
 * starts from fresh globals with marked values, applies one RunStart and compares the web mode,
 * process name, period, years, user and base folder. Comparing stored text with its padding shows
 * both what was written and what was left alone.
 */
#include "context/run_globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/dates.h"
#include "context/web_mode.h"

namespace kolt3 {
namespace {

// Each run's start and the globals it leaves; globals a run does not set
// keep what they held (here "X" and day 0).
TEST(RunGlobals, EachStartSetsItsGlobals) {
    // Both texts are valid dates, so the optionals can be dereferenced. The period spans two
    // calendar years so that a year taken from the wrong end shows up.
    const std::int32_t jul1 = *isoToDay("2025-07-01");
    const std::int32_t jun30 = *isoToDay("2026-06-30");
    struct Case {
        const char* what;
        // In braces: web or not, first day, last day, year, user and base folder.
        RunStart run;
        bool web;
        std::int32_t fromDay;  // 0: left as it was
        std::int32_t toDay;
        const char* ano;  // GLO:ANO, GLO:MES, SYF:ANO as stored
        const char* mes;
        const char* syfAno;
        std::string pathbase;  // SYF:PATHBASE without its trailing blanks
    } const cases[] = {
        {"a web run of a period",
         {true, jul1, jun30, "2026", "ANA", "/srv/"},
         true,
         jul1,
         jun30,
         "2025",
         "07",
         "2026",
         "/srv/"},
        {"an interactive run",
         {false, jul1, jun30, "2026", "ANA", "/srv/"},
         false,
         jul1,
         jun30,
         "2025",
         "07",
         "2026",
         "/srv/"},
        {"no year: that of the last day",
         {true, jul1, jun30, "", "ANA", ""},
         true,
         jul1,
         jun30,
         "2025",
         "07",
         "2026",
         ""},
        {"a year of its own",
         {true, jul1, jun30, "2031", "ANA", ""},
         true,
         jul1,
         jun30,
         "2025",
         "07",
         "2031",
         ""},
        {"no days and no year",
         {true, {}, {}, "", "ANA", ""},
         true,
         0,
         0,
         "X   ",
         "X ",
         "    ",
         ""},
        {"a folder in UTF-8, stored in the code page",
         {true, jul1, jun30, "2026", "ANA", "/srv/a\xC3\xB1o/"},
         true,
         jul1,
         jun30,
         "2025",
         "07",
         "2026",
         "/srv/a\xF1o/"},
    };
    for (const Case& k : cases) {
        host::Globals g;
        // The marker shows whether a run wrote the field. Without days it survives, padded to the
        // field's width as "X   " and "X ".
        g.GLO_ANO = "X";
        g.GLO_MES = "X";
        setRunGlobals(g, k.run);
        EXPECT_EQ(isWebMode(g), k.web) << k.what;
        EXPECT_EQ(g.SYF_PROCESO_WEB, k.web ? "Prax.exe" : "kolt3") << k.what;
        EXPECT_EQ(packedToDay(g.GLO_F_I), k.fromDay) << k.what;
        EXPECT_EQ(packedToDay(g.GLO_F_F), k.toDay) << k.what;
        // Year and month come from the first day, but SYF:ANO is the run's own year or, without
        // one, that of the last day: 2025-07-01 to 2026-06-30 gives 2025, 07 and 2026.
        EXPECT_EQ(g.GLO_ANO.str(), k.ano) << k.what;
        EXPECT_EQ(g.GLO_MES.str(), k.mes) << k.what;
        EXPECT_EQ(g.SYF_ANO.str(), k.syfAno) << k.what;
        EXPECT_EQ(g.GLO_USUARIO, "ANA") << k.what;
        // The two UTF-8 bytes C3 B1 must arrive as the single byte F1.
        EXPECT_EQ(std::string(g.SYF_PATHBASE.trimmed()), k.pathbase) << k.what;
    }
}

}  // namespace
}  // namespace kolt3
