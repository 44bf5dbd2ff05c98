// Values a payroll database may hold that no form would let in: texts in
// numeric columns, NULLs, dates out of range, amounts near the limit of a
// real, parameter names that differ only in case. Each reads with a clear
// result, and writing the record back leaves the stored value as it was.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/number_text.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/schema.h"
#include "host/sqlite/sqlite_host.h"

namespace kolt3::sqlite {
namespace {

using host::File;

// Narrows dayNumber's result to 32 bits in one place, so the range handed to O_SALPRO and the
// expected hire date are counted the same way.
std::int32_t day(int y, int m, int d) { return static_cast<std::int32_t>(dayNumber(y, m, d)); }

// Turns the stored rows into text that two calls can compare. Each value is followed by its SQLite
// type code, so a stored NULL gives "NULL:5" while the text 'NULL' gives "NULL:3".
std::vector<std::string> dump(const std::string& path) {
    // Opens a connection of its own, so it sees what is committed in the file and not what a host
    // still holds in its buffers.
    Database db = Database::open(path, Database::Mode::Existing);
    std::vector<std::string> out;
    // A case that fills a table outside this list needs the table added here, or the comparison
    // won't cover it.
    for (const char* table :
         {"EMP", "CPT_PARAM", "NOMINA_HIST", "AUSENCIA", "VALOR_LEGAL", "TABLA_RET"}) {
        // SQLite promises no row order without ORDER BY. Sorting by rowid lets the two dumps be
        // compared as plain lists.
        Statement q(db.get(), std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (q.step()) {
            std::string row = table;
            for (int i = 0; i < sqlite3_column_count(q.get()); ++i) {
                row += "|" +
                       std::string(sqlite3_column_type(q.get(), i) == SQLITE_NULL ? "NULL"
                                                                                  : q.text(i)) +
                       ":" + std::to_string(sqlite3_column_type(q.get(), i));
            }
            out.push_back(row);
        }
    }
    return out;
}

// The employee fields a bad value can reach, as one text.
std::string employeeFields(SqliteHost& h) {
    h.setSelection(File::EMP, "SELECT * FROM EMP");
    // When no row arrives, the host's messages become the result, so the failed comparison shows
    // the cause.
    if (!h.next(File::EMP)) return "(no row) " + h.errorText() + " " + h.dataSourceMessage();
    const host::EmpRecord& e = h.emp();
    const std::string fields =
        "PORC_RET=" + plainNumber(e.PORC_RET) + " FACT_PREST=" + plainNumber(e.Fact_Prest) +
        " IND_P_LIQ=" + std::to_string(e.IND_P_LIQ) +
        " F_ANTIGUEDAD=" + std::to_string(packedToDay(e.F_ANTIGUEDAD)) + " NOMBRES=[" +
        std::string(e.NOMBRES.trimmed()) + "] ESTADO=[" + e.ESTADO + "]";
    // Written back unchanged: nothing of the stored row may change.
    h.put(File::EMP);
    // A failed put adds its message to the text. The expected texts hold no " put: ", so the case
    // then fails even if each field read well.
    return fields + (h.errorCode() == 0 ? "" : " put: " + h.errorText());
}

std::string salpro(SqliteHost& h) {
    // Sums what E1 has in the grouping SAL over the first half of 2026. The last day belongs to
    // the range: an amount dated 2026-06-30 is expected in the sum.
    return plainNumber(h.O_SALPRO("", "", "E1", "SAL", day(2026, 1, 1), day(2026, 6, 30), 0));
}

TEST(SqliteBadValues, EachReadsWithAClearResultAndNothingIsCorrupted) {
    // One row of the table below: rows fills a fresh database, read is called once inside a run,
    // and expected is compared with the text it returns.
    struct Case {
        const char* what;
        std::string rows;  // SQL on an empty database with the schema
        std::function<std::string(SqliteHost&)> read;
        std::string expected;
    };
    // The tuples in the cases follow this column order, so the last three values are IND_P_LIQ,
    // PORC_RET and FACT_PREST.
    const char* const emp =
        "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, ESTADO, IND_P_LIQ, "
        "PORC_RET, FACT_PREST) VALUES ";
    // The AGRUPACION row ties concept 0001 to the grouping salpro asks for. Without it the history
    // rows would belong to no grouping and the sums would prove nothing.
    const char* const history =
        "INSERT INTO AGRUPACION VALUES ('SAL', '0001'); "
        "INSERT INTO NOMINA_HIST (EMPLEADO, CONCEPTO, FECHA, VALOR) VALUES ";
    const std::string param = "INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES ";
    // The brackets make an empty answer visible, and with "No" as both defaults a parameter stored
    // as NULL ("[]") is told apart from one that is missing. The lambda keeps just the pointer,
    // which is fine for the string literals passed here.
    const auto varcptgen = [](const char* name) {
        return [name](SqliteHost& h) {
            return "[" + h.VARCPTGEN(name, "No", "No", "RF01", std::nullopt) + "]";
        };
    };
    const std::string e1 = std::string(emp);
    // Some numbers explain themselves once worked out. 4294967297 is 2^32 + 1, so it wraps to 1.
    // Twice 1.7e308 passes the largest real, about 1.8e308, so that sum reads as 0. The badly
    // dated amounts are powers of two, so a result of 32 shows that only the last row was counted,
    // where 33 would mean the first had slipped in.
    const Case cases[] = {
        {"texts in the numeric columns of an employee",
         (e1 + "('E1', 'A', 'B', '2020-01-01', ' ', 'uno', 'cinco', '1,5')"), employeeFields,
         "PORC_RET=0 FACT_PREST=0 IND_P_LIQ=0 F_ANTIGUEDAD=" + std::to_string(day(2020, 1, 1)) +
             " NOMBRES=[B] ESTADO=[]"},
        {"NULL in every column but the code", "INSERT INTO EMP (EMPLEADO) VALUES ('E1')",
         employeeFields, "PORC_RET=0 FACT_PREST=0 IND_P_LIQ=0 F_ANTIGUEDAD=0 NOMBRES=[] ESTADO=[]"},
        {"hire dates that are no date or outside the packed date's years",
         (e1 + "('E1', 'A', 'B', '2026-02-30', ' ', 1, 1, 1)"), employeeFields,
         "PORC_RET=1 FACT_PREST=1 IND_P_LIQ=1 F_ANTIGUEDAD=0 NOMBRES=[B] ESTADO=[]"},
        {"a hire date before the first day number",
         (e1 + "('E1', 'A', 'B', '1700-01-01', ' ', 1, 1, 1)"), employeeFields,
         "PORC_RET=1 FACT_PREST=1 IND_P_LIQ=1 F_ANTIGUEDAD=0 NOMBRES=[B] ESTADO=[]"},
        {"a percentage at the limit of a real",
         (e1 + "('E1', 'A', 'B', NULL, ' ', 1, 1.7976931348623157e308, 9e999)"), employeeFields,
         "PORC_RET=" + plainNumber(1.7976931348623157e308) +
             " FACT_PREST=0 IND_P_LIQ=1 F_ANTIGUEDAD=0 "
             "NOMBRES=[B] ESTADO=[]"},
        {"a whole number beyond 32 bits wraps",
         (e1 + "('E1', 'A', 'B', NULL, ' ', 4294967297, 0, 0)"), employeeFields,
         "PORC_RET=0 FACT_PREST=0 IND_P_LIQ=1 F_ANTIGUEDAD=0 NOMBRES=[B] ESTADO=[]"},
        {"texts and NULLs among the amounts of the history",
         (std::string(history) +
          "('E1', '0001', '2026-01-15', 'mucho'), ('E1', '0001', '2026-02-15', NULL), "
          "('E1', '0001', '2026-03-15', '100'), ('E1', '0001', '2026-04-15', 20.5)"),
         salpro, "120.5"},
        {"dates of the history out of range or empty",
         (std::string(history) +
          "('E1', '0001', '2026-02-30', 1), ('E1', '0001', '2026-13-01', 2), "
          "('E1', '0001', '', 4), ('E1', '0001', NULL, 8), ('E1', '0001', '2026-1-15', 16), "
          "('E1', '0001', '2026-06-30', 32)"),
         salpro, "32"},
        {"history amounts whose sum overflows read as 0",
         (std::string(history) +
          "('E1', '0001', '2026-01-15', 1.7e308), ('E1', '0001', '2026-02-15', 1.7e308)"),
         salpro, "0"},
        {"a history amount at the limit of a real",
         (std::string(history) + "('E1', '0001', '2026-01-15', 1.7976931348623157e308)"), salpro,
         plainNumber(1.7976931348623157e308)},
        {"a history amount that is not finite reads as 0",
         (std::string(history) +
          "('E1', '0001', '2026-01-15', 9e999), ('E1', '0001', '2026-02-15', 7)"),
         salpro, "7"},
        {"a parameter defined NULL arrives empty", (param + "('RF01', 'RetVlrUVT', NULL)"),
         varcptgen("RetVlrUVT"), "[]"},
        {"a parameter name matches without regard to case", (param + "('RF01', 'RetVlrUVT', '42')"),
         varcptgen("RETVLRUVT"), "[42]"},
        {"a UVT value stored as text that is not a number reads as 0",
         "INSERT INTO VALOR_LEGAL (CLAVE, ANO, VALOR) VALUES ('UVT', '2026', 'treinta mil')",
         [](SqliteHost& h) { return plainNumber(h.LEERESSO_P("UVT", "2026", 0, 0)); }, "0"},
        {"a table row with a text lower bound starts at 0",
         "INSERT INTO TABLA_RET VALUES ('A', 'cero', 95, 19, 95, 0)",
         [](SqliteHost& h) {
             // The base 10 lies above the lower bound, read as 0, and below 95, so the row is
             // found. to_string promotes the 8-bit result to int and gives "1", not a character.
             const std::uint8_t found = h.O_TABIMP("A", 10);
             return std::to_string(found);
         },
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = (std::filesystem::temp_directory_path() / "kolt3-bad-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so the string must be writable and
        // path is built after this call.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        const std::string path = folder + "/nomina.db";
        {
            // The inner scope closes this connection before the file is dumped and opened by the
            // host.
            Database db = Database::open(path, Database::Mode::CreateIfMissing);
            createSchema(db.get());
            execute(db.get(), c.rows.c_str());
        }
        const std::vector<std::string> before = dump(path);
        {
            auto h = SqliteHost::open(path);
            // The case reads, and for employees also writes, inside a run that is committed. After
            // a rollback the second dump would match whatever put had written.
            h->beginRun();
            EXPECT_EQ(c.read(*h), c.expected);
            h->commitRun();
        }
        EXPECT_EQ(dump(path), before);
        std::filesystem::remove_all(folder);
    }
}

// The key on concept and name must ignore case. The second insert has to fail with SQLite's own
// UNIQUE message, and the first value must still answer to a third spelling.
TEST(SqliteBadValues, ParameterNamesDifferingOnlyInCaseAreRefusedAsDuplicates) {
    std::string folder = (std::filesystem::temp_directory_path() / "kolt3-bad-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/nomina.db";
    Database db = Database::open(path, Database::Mode::CreateIfMissing);
    createSchema(db.get());
    execute(db.get(), "INSERT INTO CPT_PARAM VALUES ('RF01', 'RetVlrUVT', '1')");
    try {
        execute(db.get(), "INSERT INTO CPT_PARAM VALUES ('RF01', 'RETVLRUVT', '2')");
        // Reached only if the insert did not throw. It records the failure and lets the rest of
        // the test run.
        ADD_FAILURE() << "a second name differing only in case was stored";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
    auto h = SqliteHost::open(path);
    EXPECT_EQ(h->VARCPTGEN("retvlruvt", "No", "No", "RF01", std::nullopt), "1");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kolt3::sqlite
