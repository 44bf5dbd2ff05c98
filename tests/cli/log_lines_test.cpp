// The lines the policy writes and the recorder reads come from one
// catalogue (host/log_lines.h): each way an employee can end, made to
// happen on the golden company, leaves in the history the very line the
// policy wrote, and the catalogue reads it as that ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/encoding.h"
#include "host/log_lines.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;
using host::LogMeaning;

TEST(LogLines, EachEndingsLineIsRecordedAndReadAsThatEnding) {
    struct Case {
        std::string name;
        std::string sql;  // what makes it happen
        std::string employee;
        std::string outcome;
        LogMeaning meaning;
    };
    const std::vector<Case> cases = {
        {"rule S", "UPDATE CPT_PARAM SET VALOR = 'S' WHERE PARAMETRO = 'RetSemPm1Ps4'", "E003",
         "PASADO_POR_ALTO", LogMeaning::PassedOver},
        {"no payroll", "DELETE FROM NOMINA_HIST WHERE EMPLEADO = 'E002'", "E002", "NO_CALCULADO",
         LogMeaning::NotCalculated},
        {"not written back, traced",
         "UPDATE CPT_PARAM SET VALOR = '1' WHERE PARAMETRO = 'RetDebug';"
         "UPDATE CPT_PARAM SET VALOR = 'V' WHERE PARAMETRO = 'RetSinActEMP'",
         "E002", "LISTADO", LogMeaning::ToUpdate},
    };
    for (const Case& c : cases) {
        Workspace w;
        ASSERT_NO_FATAL_FAILURE(initDatabase(w, "company.db"));
        applySqlFile(w.path("company.db"), goldenDir() / "01-first-run" / "input.sql");
        Db(w.path("company.db")).exec(c.sql);
        const Outcome o =
            w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
                   "2026-06-30", "--web", "--user", "ANA", "--pathbase", ".", "--quiet"});
        ASSERT_EQ(o.exitCode, 0) << c.name << ": " << o.err;
        const auto row =
            Db(w.path("company.db"))
                .table("SELECT OUTCOME, REASON FROM KOLT3_RUN_EMPLOYEE WHERE EMPLEADO = ?1",
                       {c.employee});
        ASSERT_EQ(row.size(), 1u) << c.name;
        EXPECT_EQ(row[0][0], c.outcome) << c.name;
        const std::string& reason = row[0][1];
        EXPECT_EQ(host::logMeaning(utf8ToCp1252(reason)), c.meaning) << c.name << ": " << reason;
        // The reason is a line of the trace, as the policy wrote it.
        bool inTrace = false;
        for (const std::string& line : lines(readFile(w.path("KOLT3ANA.trace"))))
            inTrace = inTrace || line == reason;
        EXPECT_TRUE(inTrace) << c.name << ": " << reason;
    }
}

// Lines that only look like an ending are not read as one.
TEST(LogLines, OtherLinesMeanNothing) {
    for (const char* line :
         {"", " Empleado E1 RetSemPm1Ps4 A EMP:Procedimto 1 RetSinActEMP N RetSinActEMPOrg N",
          " Despues de politica ERR# 0 Sin Actualizar EMP N", "DEVENGADOS AL FINAL 39059000",
          " ACTUALIZANDO EMP RetSinActEMP N RetSinActEMPOrg N"}) {
        EXPECT_EQ(host::logMeaning(line), LogMeaning::Nothing) << line;
    }
    // A record's blanks complete no words: the traced line of every employee
    // ends in its original setting's value, not in the setting's name.
    const std::string record =
        " Empleado E1 RetSemPm1Ps4 S RetSinActEMPOrg" + std::string(1450, ' ');
    EXPECT_EQ(host::logMeaning(record), LogMeaning::PassedOver);
    EXPECT_EQ(host::logMeaning(" ERR# Despues de politica 2" + std::string(1470, ' ')),
              LogMeaning::ErrorAfterPolicy);
}

}  // namespace
}  // namespace kolt3::cli
