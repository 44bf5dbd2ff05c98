// The check the unit tests read trace lines with: each value by its label,
// and no figure more or less than expected.
#include "tests/support/trace_values.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace kolt3::testing {
namespace {

// Starts from one line that matches and changes one thing at a time: a number, a text, the order,
// a label or the first word. A correct value is not enough, because a figure that the expected
// list does not mention also makes the comparison fail. Without that rule a test could miss a
// wrong amount simply by not naming it.
TEST(TraceValues, ReadsEachValueByItsLabel) {
    // Labels may hold digits, signs and blanks, as DENOM_2$ and Otros ing do. Prf:Fechaini has
    // only blanks before the next label, which is why its expected value is an empty text.
    const std::string line =
        " Nuevo TopSalud 96 DENOM_2$ 6 RteBaseMes MES Prf:Fechaini            F_I$ "
        "01.01.2026 Otros ing 0.125";
    struct Case {
        const char* name;
        LineValues expected;
        // True if the line must be accepted; a false case passes only when a mismatch is reported.
        bool holds;
    } const cases[] = {
        {"all values",
         {"Nuevo",
          {{"TopSalud", 96},
           {"DENOM_2$", 6},
           {"RteBaseMes", "MES"},
           {"Prf:Fechaini", ""},
           {"F_I$", "01.01.2026"},
           {"Otros ing", 0.125}}},
         true},
        {"another number",
         {"Nuevo",
          {{"TopSalud", 97},
           {"DENOM_2$", 6},
           {"RteBaseMes", "MES"},
           {"Prf:Fechaini", ""},
           {"F_I$", "01.01.2026"},
           {"Otros ing", 0.125}}},
         false},
        {"another text",
         {"Nuevo",
          {{"TopSalud", 96},
           {"DENOM_2$", 6},
           {"RteBaseMes", "ANO"},
           {"Prf:Fechaini", ""},
           {"F_I$", "01.01.2026"},
           {"Otros ing", 0.125}}},
         false},
        {"a figure left unchecked",
         {"Nuevo", {{"TopSalud", 96}, {"RteBaseMes", "MES"}, {"Prf:Fechaini", ""}}},
         false},
        {"values out of order",
         {"Nuevo",
          {{"DENOM_2$", 6},
           {"TopSalud", 96},
           {"RteBaseMes", "MES"},
           {"Prf:Fechaini", ""},
           {"F_I$", "01.01.2026"},
           {"Otros ing", 0.125}}},
         false},
        {"a label the line lacks",
         {"Nuevo",
          {{"TopSalud", 96},
           {"DENOM_3$", 6},
           {"RteBaseMes", "MES"},
           {"Prf:Fechaini", ""},
           {"F_I$", "01.01.2026"},
           {"Otros ing", 0.125}}},
         false},
        {"a value that is not blank",
         {"Nuevo",
          {{"TopSalud", 96},
           {"DENOM_2$", 6},
           {"RteBaseMes", ""},
           {"Prf:Fechaini", ""},
           {"F_I$", "01.01.2026"},
           {"Otros ing", 0.125}}},
         false},
        {"another first word",
         {"Nueva",
          {{"TopSalud", 96},
           {"DENOM_2$", 6},
           {"RteBaseMes", "MES"},
           {"Prf:Fechaini", ""},
           {"F_I$", "01.01.2026"},
           {"Otros ing", 0.125}}},
         false},
        // A label is whole words: TopSal is not TopSalud.
        {"part of a word is no label",
         {"Nuevo",
          {{"TopSal", 96},
           {"DENOM_2$", 6},
           {"RteBaseMes", "MES"},
           {"Prf:Fechaini", ""},
           {"F_I$", "01.01.2026"},
           {"Otros ing", 0.125}}},
         false},
    };
    for (const Case& k : cases) {
        // The function returns an empty text for a match and otherwise the reason, which is
        // printed when a case goes wrong.
        const std::string why = traceMismatch(line, k.expected);
        EXPECT_EQ(why.empty(), k.holds) << k.name << ": " << why;
    }
}

// Covers the edges of the matching, each case with its own line. An empty expectation accepts
// blank lines only. Words without figures may stay unmentioned, as in Empleado 1001 no calculado,
// but the 1001 may not. An empty expected value means that nothing at all follows the label, so a
// lone N or an amount far to the right breaks it. Numbers are compared closely enough to tell 2
// from 2.0000001.
TEST(TraceValues, BlankLinesHeadsAndFiguresInLabels) {
    // Several lines come in pairs, one expectation that holds and one that does not, so a check
    // that is too lax or too strict shows up either way.
    struct Case {
        const char* line;
        LineValues expected;
        bool holds;
    } const cases[] = {
        {"", {}, true},
        {"   ", {}, true},
        {" x", {}, false},
        {" VARIABLE SALUD 5", {}, false},
        // The first word's figures belong to the label that starts there.
        {" wDed11$ 100 wDed12$ 100", {"wDed11$", {{"wDed11$", 100}, {"wDed12$", 100}}}, true},
        {" wDed11$ 100 wDed12$ 100", {"wDed11$", {{"wDed12$", 100}}}, false},
        {" Empleado 1001 no calculado", {"Empleado", {{"Empleado", "1001"}}}, true},
        {" Empleado 1001 no calculado", {"Empleado", {}}, false},
        // A blank value at the end of the line (its trailing blanks removed).
        {" RetSinActEMP", {"RetSinActEMP", {{"RetSinActEMP", ""}}}, true},
        {" RetSinActEMP N", {"RetSinActEMP", {{"RetSinActEMP", ""}}}, false},
        // A right-aligned amount after its label is no blank.
        {" Base       1,200.00", {"Base", {{"Base", ""}}}, false},
        {" Base       1,200.00", {"Base", {{"Base", "1,200.00"}}}, true},
        // A value may be the label of the next one, and counts once.
        {" sin acumulado E001    PEREZ GOMEZ",
         {"sin", {{"acumulado", "E001"}, {"E001", "PEREZ"}}},
         true},
        {" sin acumulado E001    PEREZ GOMEZ",
         {"sin", {{"acumulado", "E001"}, {"E001", "LOPEZ"}}},
         false},
        // A text of several words, figures and all.
        {" Error de SQL no such table: PRF 2", {"Error", {{"SQL", "no such table: PRF 2"}}}, true},
        {" Error de SQL no such table: PRF 2", {"Error", {{"SQL", "no such table: PRF"}}}, false},
        {" Error de SQL no such table: EMP", {"Error", {{"SQL", "no such table: PRF"}}}, false},
        {" Valor 1e+20", {"Valor", {{"Valor", 1e20}}}, true},
        {" Valor 2", {"Valor", {{"Valor", 2.0000001}}}, false},
    };
    for (const Case& k : cases) {
        const std::string why = traceMismatch(k.line, k.expected);
        EXPECT_EQ(why.empty(), k.holds) << "\"" << k.line << "\": " << why;
    }
}

// Kept at namespace scope because the statement inside EXPECT_FATAL_FAILURE cannot use local
// variables that are not static.
const std::vector<LineValues> kTwoLines = {{"A", {{"A", 1}}}, {"B", {{"B", 2}}}};

TEST(TraceValues, ALineMoreOrLessFails) {
    EXPECT_FATAL_FAILURE(expectTraceValues({" A 1"}, kTwoLines), "missing line 1");
    // A surplus line does not end the check but is still reported as a failure.
    EXPECT_NONFATAL_FAILURE(expectTraceValues({" A 1", " B 2", " C 3"}, kTwoLines), "next line");
    // The message has to name the expected figure, here the 2 that was found as 3.
    EXPECT_NONFATAL_FAILURE(expectTraceValues({" A 1", " B 3"}, kTwoLines), "not 2");
    // The matching case runs without a macro, so any failure it raised would count against this
    // test itself.
    expectTraceValues({" A 1", " B 2"}, kTwoLines);
}

}  // namespace
}  // namespace kolt3::testing
