/*
 * Checks the demo company as rows in SQLite and then as input to the built command. The
 * DemoCompanyTest tests share one company, made once before the first of them and only read
 * afterwards, so their order does not matter; the DemoCompany tests make databases of their own,
 * since they change them or need several. TempDatabase supplies the schema and the queries, while
 * the tests that run the command work in a plain Workspace and compare listings, traces and tables
 * between runs.
 */
#include "cli/demo/company.h"
#include "cli/demo/writer.h"

#include <unistd.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/encoding.h"
#include "host/sqlite/database.h"
#include "host/sqlite/schema.h"
#include "policy/parameter_catalog.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using demo::createDemoCompany;
using demo::DemoSummary;

using Row = std::vector<std::string>;

// A new database with the schema, in a workspace of its own that goes at
// the end, open for the demo to write and the test to read.
class TempDatabase {
public:
    explicit TempDatabase(const std::string& name)
        : workspace_("kolt3_demo_" + name), made_(withSchema(workspace_.path("demo.db"))),
          db_(workspace_.path("demo.db")) {}

    // Still owned by db_: callers use it for writing and must not close it.
    sqlite3* db() const { return db_.handle(); }
    std::vector<Row> rows(const std::string& sql,
                          const std::vector<std::string>& params = {}) const {
        return db_.table(sql, params);
    }
    std::string value(const std::string& sql, const std::vector<std::string>& params = {}) const {
        return db_.value(sql, params);
    }
    long long count(const std::string& sql, const std::vector<std::string>& params = {}) const {
        return db_.count(sql, params);
    }
    std::vector<std::string> dump() const { return db_.dump(); }

private:
    // Creates the tables before handing the connection over, so that they exist by the time db_
    // opens the same file.
    static sqlite::Database withSchema(const std::filesystem::path& path) {
        sqlite::Database made =
            sqlite::Database::open(path, sqlite::Database::Mode::CreateIfMissing);
        sqlite::createSchema(made.get());
        return made;
    }

    // The order of these three members matters. The folder must exist before made_ creates the
    // file in it, and db_ opens only a file that exists. Destruction goes the other way, closing
    // both connections before the folder is removed.
    test_support::Workspace workspace_;
    sqlite::Database made_;
    test_support::Db db_;
};

// One demo company shared by the read-only tests.
class DemoCompanyTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests pay for one company instead of one each. A test
    // added here must not write, or the counts other tests expect would depend on the order of
    // running.
    static void SetUpTestSuite() {
        database_ = new TempDatabase("shared");
        summary_ = createDemoCompany(database_->db());
    }
    static void TearDownTestSuite() {
        delete database_;
        database_ = nullptr;
    }
    static const TempDatabase& db() { return *database_; }
    // Reads from RF01 only. A parameter that is not stored gives "", the same as one stored empty,
    // so a test that expects "" must also count the rows.
    static std::string param(const std::string& name) {
        return db().value("SELECT VALOR FROM CPT_PARAM WHERE CONCEPTO = 'RF01' AND PARAMETRO = ?",
                          {name});
    }
    // The cut-off date of the run, as ISO text.
    static std::string cutOff() { return dayToIso(std::stoi(param("RetFechaCorte"))); }
    // The run's period and cut-off date, the values of ?1, ?2 and ?3.
    static std::vector<std::string> runDates() { return {summary_.from, summary_.to, cutOff()}; }

    static TempDatabase* database_;
    static DemoSummary summary_;
};

TempDatabase* DemoCompanyTest::database_ = nullptr;
DemoSummary DemoCompanyTest::summary_;

TEST_F(DemoCompanyTest, SummaryCountsTheRowsWritten) {
    EXPECT_GE(summary_.employees, 200);
    EXPECT_EQ(summary_.employees, db().count("SELECT COUNT(*) FROM EMP"));
    EXPECT_EQ(summary_.historyRows, db().count("SELECT COUNT(*) FROM NOMINA_HIST"));
    // More than three rows per employee and month on average: for 240 employees the count must
    // pass 240 * 13 * 3 = 9,360.
    EXPECT_GT(summary_.historyRows, summary_.employees * 13 * 3);
    EXPECT_EQ(summary_.conceptCode, "RF01");
    EXPECT_EQ(summary_.from, "2025-07-01");
    EXPECT_EQ(summary_.to, "2026-06-30");
    EXPECT_EQ(db().value("SELECT NOMBRE FROM CPT WHERE CONCEPTO = 'RF01'"), "RETENCION SEMESTRAL");
}

TEST_F(DemoCompanyTest, HistoryCoversThirteenMonthsOfLongStandingEmployees) {
    // The history starts half a month before the run's period, which opens on 2025-07-01, and ends
    // on the period's last day.
    EXPECT_EQ(db().value("SELECT MIN(FECHA) || ' ' || MAX(FECHA) FROM NOMINA_HIST"),
              "2025-06-15 2026-06-30");
    // The first seven characters of a date are its year and month, so the query counts calendar
    // months and not pays. The condition on FECHA leaves out active employees without any pay in
    // the period, who could not reach thirteen.
    const auto months = db().rows(
        "SELECT e.EMPLEADO, COUNT(DISTINCT substr(h.FECHA, 1, 7)) FROM EMP e "
        "LEFT JOIN NOMINA_HIST h ON h.EMPLEADO = e.EMPLEADO "
        "WHERE e.F_ANTIGUEDAD < '2025-06-01' AND e.ESTADO = '' "
        "AND e.EMPLEADO IN (SELECT EMPLEADO FROM NOMINA_HIST WHERE FECHA >= '2025-07-01') "
        "GROUP BY e.EMPLEADO");
    // Keeps the loop below from passing on an empty or nearly empty result.
    EXPECT_GE(months.size(), 150u);
    for (const Row& r : months) EXPECT_EQ(r[1], "13") << "employee " << r[0];
}

TEST_F(DemoCompanyTest, PaysFallOnTheFifteenthAndTheLastDayOfTheMonth) {
    // DISTINCT reduces the history to one row for each payroll type and date, so the counts below
    // are of dates and not of payments.
    const auto pays = db().rows("SELECT DISTINCT e.TIPO_NOMINA, h.FECHA FROM NOMINA_HIST h JOIN "
                                "EMP e ON e.EMPLEADO = h.EMPLEADO");
    std::map<std::string, int> fortnights;
    for (const Row& r : pays) {
        const auto d = isoToDay(r[1]);
        ASSERT_TRUE(d) << r[1];
        // The last day of a month is the one whose next day belongs to another month: 2026-02-28
        // qualifies because the day after is 1 March. No table of month lengths is needed.
        const bool monthEnd = monthOf(*d + 1) != monthOf(*d);
        const bool fifteenth = dayOf(*d) == 15;
        // Payroll types other than MENS, among them those without a TNM row, may pay on either
        // day.
        if (r[0] == "MENS") {
            EXPECT_TRUE(monthEnd) << "monthly pay on " << r[1];
        } else {
            EXPECT_TRUE(monthEnd || fifteenth) << r[0] << " pay on " << r[1];
        }
        if (fifteenth) ++fortnights[r[0]];
    }
    // June 2025 to June 2026, both included, hold thirteen fifteenths.
    EXPECT_EQ(fortnights["QUIN"], 13);
    EXPECT_EQ(fortnights["MENS"], 0);
}

TEST_F(DemoCompanyTest, EveryParameterThePolicyReadsIsDefinedOnce) {
    for (const char* code : {"RF01", "RF23"}) {
        // The check goes both ways: here from the catalogue to the table, below from the table
        // back to the catalogue. NOCASE makes a second row that differs only in upper and lower
        // case count as a duplicate.
        for (const ParameterInfo& p : policyParameters()) {
            EXPECT_EQ(db().count("SELECT COUNT(*) FROM CPT_PARAM WHERE CONCEPTO = ? AND PARAMETRO "
                                 "= ? COLLATE NOCASE",
                                 {code, p.name}),
                      1)
                << code << " " << p.name;
        }
    }
    // No misspelt name: every stored parameter is one the policy reads.
    for (const Row& r : db().rows("SELECT CONCEPTO, PARAMETRO, VALOR FROM CPT_PARAM")) {
        EXPECT_TRUE(r[0] == "RF01" || r[0] == "RF23") << r[0] << " " << r[1];
        const ParameterInfo* info = findParameter(r[1]);
        ASSERT_NE(info, nullptr) << r[1];
        // A date may be left empty; otherwise it must be a plain day number, so ISO text such as
        // 2026-06-30 fails on its hyphens.
        if (info->kind == ParamKind::Date && !r[2].empty()) {
            EXPECT_TRUE(
                std::all_of(r[2].begin(), r[2].end(), [](char c) { return c >= '0' && c <= '9'; }))
                << r[1] << " = " << r[2] << " is not a day number";
        }
    }
}

// RF23 is RF01 with the limits of the 2022 reform: the same parameters
// but for the five of the limits, which RF01 defines as off.
TEST_F(DemoCompanyTest, TheCurrentLawConceptDiffersOnlyInTheLimits) {
    // IS NOT treats NULL as a value like any other, so a NULL on one side alone shows up as a
    // difference; with <> the row would silently drop out.
    const auto differences = db().rows("SELECT a.PARAMETRO, a.VALOR, b.VALOR FROM CPT_PARAM a JOIN "
                                       "CPT_PARAM b ON b.PARAMETRO = a.PARAMETRO "
                                       "AND b.CONCEPTO = 'RF23' WHERE a.CONCEPTO = 'RF01' AND "
                                       "a.VALOR IS NOT b.VALOR ORDER BY a.PARAMETRO");
    const std::vector<Row> expected = {
        {"RetLimGlbObl", "N", "S"},
        {"RetLimGlbPor", "0", "40"},
        {"RetLimGlbUVT", "0", "111.67"},
        {"RetTopeExnUVT", "0", "65.83"},
    };
    EXPECT_EQ(differences, expected);
    // The fifth limit parameter is "N" in both concepts, so it cannot appear among the differences
    // and is checked by itself.
    EXPECT_EQ(db().value("SELECT VALOR FROM CPT_PARAM WHERE CONCEPTO = 'RF23' AND PARAMETRO = "
                         "'RetLimGlbOtr'"),
              "N");
    // The join above sees only names that both concepts have. Equal counts cover the rest: with
    // each name stored once, a parameter missing from one concept would make its count smaller.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM CPT_PARAM WHERE CONCEPTO = 'RF23'"),
              db().count("SELECT COUNT(*) FROM CPT_PARAM WHERE CONCEPTO = 'RF01'"));
    EXPECT_EQ(db().value("SELECT NOMBRE FROM CPT WHERE CONCEPTO = 'RF23'"),
              "RETENCION SEMESTRAL LEY 2277");
    // The pension grouping holds voluntary contributions for some.
    EXPECT_GE(db().count(
                  "SELECT COUNT(DISTINCT h.EMPLEADO) FROM NOMINA_HIST h JOIN AGRUPACION a ON "
                  "a.CONCEPTO = h.CONCEPTO WHERE a.AGRUPACION = 'PENS' AND h.CONCEPTO = '0102'"),
              5);
}

TEST_F(DemoCompanyTest, ParametersSetTheRunUp) {
    // Parameters hold dates as day numbers, so the summary's ISO dates are converted before they
    // are compared.
    const std::string first = std::to_string(*isoToDay(summary_.from));
    const std::string last = std::to_string(*isoToDay(summary_.to));
    struct Case {
        std::string name;
        std::string value;
    };
    // The expected value of PrfFechaCorteE is read from RetFechaCorte, which ties the two
    // together: moving the cut-off date in one parameter alone fails here.
    const Case cases[] = {
        {"RetDebug", "0"},
        {"RetDebugEmp", ""},
        {"RetSemBas", "BASE"},
        {"RetSemPen", "PENS"},
        {"RetSemDenB", "13"},
        {"RetSemDenP", "12"},
        {"RetSemDenS", "12"},
        {"RetSemDenD", "13"},
        {"RetAgrupa_2", ""},
        {"RetVlrUVT", "52374"},
        {"PRF:Vrb_Dep", "3"},
        {"RetSemPm1Ps4", "A"},
        {"Prf:VaribSldObl", "SALUD_OBLIGATORIA"},
        {"PrfFechaCorteE", param("RetFechaCorte")},
        {"Prf:Fechaini", first},
        {"Prf:Fechafin", last},
        {"Prf:FechafinN", last},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(param(c.name), c.value) << c.name;
        // Needed beside the comparison of values: for RetDebugEmp and RetAgrupa_2 the expected ""
        // would also come from a row that does not exist.
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM CPT_PARAM WHERE CONCEPTO = 'RF01' AND PARAMETRO "
                             "= ?",
                             {c.name}),
                  1)
            << c.name;
    }
    // The cut-off date lies inside the period.
    EXPECT_GT(cutOff(), summary_.from);
    // ISO dates sort as text in date order, so strings can be compared directly. Both comparisons
    // are strict: a cut-off on the first or last day of the period fails.
    EXPECT_LT(cutOff(), summary_.to);
}

TEST_F(DemoCompanyTest, GroupingParametersNameGroupingsPaidInThePeriod) {
    const char* groupingParameters[] = {"RetSemBas",     "RetSemPen",       "RetAgTik",
                                        "RetAgrupa_Int", "RetAgrupa_Otr",   "RetAgBaseTik",
                                        "PrfAgr_Ded_Sl", "PrfAgrup_Cpt_Sl", "RetAgrupBaseViv"};
    for (const char* name : groupingParameters) {
        const std::string grouping = param(name);
        // Stops the test here, as an empty grouping would only produce a confusing zero total
        // further on.
        ASSERT_FALSE(grouping.empty()) << name;
        // SUM over no rows is NULL, which table() turns into the text "NULL" and stod would throw
        // on. COALESCE makes it 0, so an unpaid grouping fails as an ordinary comparison that
        // names the parameter.
        const std::string total = db().value("SELECT COALESCE(SUM(h.VALOR), 0) FROM NOMINA_HIST h "
                                             "JOIN AGRUPACION a ON a.CONCEPTO = h.CONCEPTO "
                                             "WHERE a.AGRUPACION = ? AND h.FECHA BETWEEN ? AND ?",
                                             {grouping, summary_.from, summary_.to});
        EXPECT_GT(std::stod(total), 0.0) << name << " = " << grouping;
    }
    // The absences the review counts, on both sides of the cut-off date.
    const std::string afterCutOff = dayToIso(*isoToDay(cutOff()) + 1);
    // BETWEEN includes both ends, so the second range starts the day after the cut-off date and no
    // absence counts on both sides.
    for (const auto& [from, to] :
         {std::pair{summary_.from, cutOff()}, std::pair{afterCutOff, summary_.to}}) {
        EXPECT_GT(db().count("SELECT COUNT(*) FROM AUSENCIA u JOIN AGRUPACION a ON a.CONCEPTO = "
                             "u.CONCEPTO "
                             "WHERE a.AGRUPACION = ? AND u.TIPO = ? AND u.FECHA BETWEEN ? AND ?",
                             {param("RteAgrup_Cpt_Au"), param("RetTipAu"), from, to}),
                  0)
            << from;
    }
}

TEST_F(DemoCompanyTest, EveryRowPointsToExistingRecords) {
    // Each query counts the rows that break one rule, so 0 is the right answer for all of them.
    // The last two look at the pays themselves: none before the hire date, and amounts positive
    // and whole, where 1500.25 would fail because it rounds to 1500.
    const char* orphans[] = {
        "SELECT COUNT(*) FROM AGRUPACION WHERE CONCEPTO NOT IN (SELECT CONCEPTO FROM CPT)",
        "SELECT COUNT(*) FROM NOMINA_HIST WHERE CONCEPTO NOT IN (SELECT CONCEPTO FROM CPT)",
        "SELECT COUNT(*) FROM NOMINA_HIST WHERE EMPLEADO NOT IN (SELECT EMPLEADO FROM EMP)",
        "SELECT COUNT(*) FROM AUSENCIA WHERE CONCEPTO NOT IN (SELECT CONCEPTO FROM CPT)",
        "SELECT COUNT(*) FROM AUSENCIA WHERE EMPLEADO NOT IN (SELECT EMPLEADO FROM EMP)",
        "SELECT COUNT(*) FROM VARIABLE_TRAB WHERE EMPLEADO NOT IN (SELECT EMPLEADO FROM EMP)",
        "SELECT COUNT(*) FROM NOMINA_HIST h JOIN EMP e ON e.EMPLEADO = h.EMPLEADO WHERE h.FECHA < "
        "e.F_ANTIGUEDAD",
        "SELECT COUNT(*) FROM NOMINA_HIST WHERE VALOR <= 0 OR VALOR <> ROUND(VALOR)",
    };
    for (const char* sql : orphans) EXPECT_EQ(db().count(sql), 0) << sql;
}

TEST_F(DemoCompanyTest, HealthIsFourPercentOfTheSalaryPaid) {
    // Integral salaries contribute on 70 % of the salary.
    const auto pays = db().rows(
        "SELECT h.EMPLEADO, h.FECHA, e.REL_LABORAL, "
        "SUM(CASE WHEN h.CONCEPTO IN (SELECT CONCEPTO FROM AGRUPACION WHERE AGRUPACION = 'BSAL') "
        "OR h.CONCEPTO = '0070' THEN h.VALOR ELSE 0 END), "
        "SUM(CASE WHEN h.CONCEPTO IN (SELECT CONCEPTO FROM AGRUPACION WHERE AGRUPACION = 'SALU') "
        "THEN h.VALOR ELSE 0 END) "
        "FROM NOMINA_HIST h JOIN EMP e ON e.EMPLEADO = h.EMPLEADO GROUP BY h.EMPLEADO, h.FECHA");
    // Counts the pays really compared, so that skipping too many of them cannot make the test
    // pass.
    int checked = 0;
    for (const Row& r : pays) {
        // REL_LABORAL '2' marks the integral salary. On 10,000,000 earned the expected health is
        // 0.04 * 7,000,000 = 280,000 there, and 400,000 for other employees.
        const double earned = std::stod(r[3]) * (r[2] == "2" ? 0.7 : 1.0);
        const double health = std::stod(r[4]);
        // A day on which nothing of the salary base was paid has no contribution to compare and is
        // left out.
        if (earned == 0.0) continue;
        // The margin of 1 leaves room for amounts rounded to whole units.
        EXPECT_NEAR(health, 0.04 * earned, 1.0) << r[0] << " on " << r[1];
        ++checked;
    }
    EXPECT_GT(checked, 5000);
}

TEST_F(DemoCompanyTest, SalariesRunFromTheMinimumWageToHighEarners) {
    // Monthly salary of May 2026 of the employees paid the whole month.
    const auto salaries = db().rows(
        "SELECT h.EMPLEADO, SUM(h.VALOR) FROM NOMINA_HIST h "
        "WHERE h.CONCEPTO IN ('0001', '0002') AND h.FECHA BETWEEN '2026-05-01' AND '2026-05-31' "
        "AND h.EMPLEADO NOT IN (SELECT EMPLEADO FROM AUSENCIA WHERE FECHA BETWEEN '2026-05-01' AND "
        "'2026-05-31') "
        "AND h.EMPLEADO IN (SELECT EMPLEADO FROM EMP WHERE F_ANTIGUEDAD < '2026-05-01') GROUP BY "
        "h.EMPLEADO");
    int minimum = 0;
    int high = 0;
    for (const Row& r : salaries) {
        const double s = std::stod(r[1]);
        EXPECT_GE(s, 1750905.0) << r[0];
        EXPECT_LE(s, 40000000.0) << r[0];
        // Exact equality works on these doubles because the amounts are whole numbers. It also
        // means that two fortnights must add up to the minimum wage to the unit. The comparison
        // adds 1 or 0.
        minimum += s == 1750905.0;
        high += s >= 20000000.0;
    }
    EXPECT_GE(minimum, 10);
    EXPECT_GE(high, 5);
}

// Every employee on a salary that is not integral, hired before December
// and paid in December gets the second semester's service bonus in
// December, whatever the payroll type: on the 15th fortnightly, with the
// month's only pay monthly.
TEST_F(DemoCompanyTest, DecemberServiceBonusIsPaidOnEveryPayroll) {
    // EXISTS yields 1 or 0 for an employee, so its sum counts employees and not bonus rows; two
    // bonuses for one person cannot hide another who has none. The sum must equal COUNT(*) in each
    // payroll type.
    const auto payrolls =
        db().rows("SELECT e.TIPO_NOMINA, COUNT(*), "
                  "SUM(EXISTS (SELECT 1 FROM NOMINA_HIST b WHERE b.EMPLEADO = e.EMPLEADO AND "
                  "b.CONCEPTO = '0020' "
                  "AND b.FECHA BETWEEN '2025-12-01' AND '2025-12-31')) FROM EMP e "
                  "WHERE e.REL_LABORAL <> '2' AND e.F_ANTIGUEDAD < '2025-12-01' AND EXISTS (SELECT "
                  "1 FROM NOMINA_HIST h WHERE h.EMPLEADO = e.EMPLEADO "
                  "AND h.FECHA BETWEEN '2025-12-01' AND '2025-12-31') GROUP BY e.TIPO_NOMINA ORDER "
                  "BY e.TIPO_NOMINA");
    std::map<std::string, long long> paid;
    for (const Row& r : payrolls) {
        EXPECT_EQ(r[2], r[1]) << "employees of payroll " << r[0]
                              << " paid in December without the bonus";
        paid[r[0]] = std::stoll(r[1]);
    }
    EXPECT_GE(paid["MENS"], 5);
    EXPECT_GE(paid["QUIN"], 100);
    // Gathers the distinct dates into one text, so comparing with a single date also proves that
    // there is no other: a second one would follow after a comma.
    EXPECT_EQ(db().value(
                  "SELECT GROUP_CONCAT(DISTINCT b.FECHA) FROM NOMINA_HIST b JOIN EMP e ON "
                  "e.EMPLEADO = b.EMPLEADO WHERE b.CONCEPTO = '0020' AND e.TIPO_NOMINA = 'MENS' "
                  "AND b.FECHA LIKE '2025-12-%'"),
              "2025-12-31");

    // A monthly employee there the whole semester and not absent in
    // December gets half the month's salary.
    const auto halves = db().rows(
        "SELECT e.EMPLEADO, s.VALOR, b.VALOR FROM EMP e "
        "JOIN NOMINA_HIST s ON s.EMPLEADO = e.EMPLEADO AND s.CONCEPTO = '0001' AND s.FECHA = "
        "'2025-12-31' "
        "JOIN NOMINA_HIST b ON b.EMPLEADO = e.EMPLEADO AND b.CONCEPTO = '0020' AND b.FECHA = "
        "'2025-12-31' "
        "WHERE e.TIPO_NOMINA = 'MENS' AND e.F_ANTIGUEDAD < '2025-07-01' AND e.EMPLEADO NOT IN "
        "(SELECT EMPLEADO FROM AUSENCIA WHERE FECHA BETWEEN '2025-12-01' AND '2025-12-31')");
    // The joins drop employees who lack either row, so the size is checked before the amounts are.
    EXPECT_GE(halves.size(), 5u);
    // Half of an odd salary is not whole: 1,750,905 / 2 = 875,452.5, and the margin of 0.5 accepts
    // 875,452 as well as 875,453.
    for (const Row& r : halves) EXPECT_NEAR(std::stod(r[2]), std::stod(r[1]) / 2, 0.5) << r[0];
}

TEST_F(DemoCompanyTest, EmployeesCoverTheCasesOfTheRun) {
    // One situation the demo must contain and how many rows may show it, both limits included.
    // Equal limits ask for an exact number, and limits of 0 and 0 say that no row may break a
    // rule.
    struct Case {
        const char* what;
        // May use ?1, ?2 and ?3 for the period's start, its end and the cut-off date.
        const char* sql;
        long long atLeast;
        long long atMost;
    };
    // The cases overlap on purpose of their conditions: somebody hired after the cut-off date is
    // also a late joiner. The conditions on the hire date leave the edges out where an edge has a
    // case of its own.
    const Case cases[] = {
        {"hired on the period start", "SELECT COUNT(*) FROM EMP WHERE F_ANTIGUEDAD = ?1", 1, 1},
        {"late joiners", "SELECT COUNT(*) FROM EMP WHERE F_ANTIGUEDAD > ?1 AND F_ANTIGUEDAD < ?2",
         10, 30},
        {"hired on the cut-off date", "SELECT COUNT(*) FROM EMP WHERE F_ANTIGUEDAD = ?3", 1, 1},
        {"hired after the cut-off date",
         "SELECT COUNT(*) FROM EMP WHERE F_ANTIGUEDAD > ?3 AND F_ANTIGUEDAD < ?2", 3, 15},
        {"hired on the period end", "SELECT COUNT(*) FROM EMP WHERE F_ANTIGUEDAD = ?2", 1, 1},
        {"retired", "SELECT COUNT(*) FROM EMP WHERE ESTADO = 'R'", 2, 10},
        {"active with a blank state", "SELECT COUNT(*) FROM EMP WHERE ESTADO = ''", 220, 240},
        {"not to be settled", "SELECT COUNT(*) FROM EMP WHERE IND_P_LIQ = 0", 1, 5},
        {"payroll type without a TNM row",
         "SELECT COUNT(*) FROM EMP WHERE TIPO_NOMINA NOT IN (SELECT TIPO_NOMINA FROM TNM)", 1, 3},
        {"monthly payroll", "SELECT COUNT(*) FROM EMP WHERE TIPO_NOMINA = 'MENS'", 5, 60},
        {"integral salary",
         "SELECT COUNT(*) FROM EMP WHERE REL_LABORAL = (SELECT REL_SALIN FROM VSY)", 2, 30},
        {"integral with its own benefit factor",
         "SELECT COUNT(*) FROM EMP WHERE REL_LABORAL = '2' AND FACT_PREST = 25", 2, 5},
        {"benefit factor outside integral salary",
         "SELECT COUNT(*) FROM EMP WHERE REL_LABORAL <> '2' AND FACT_PREST <> 0", 0, 0},
        {"procedure 1 (about a tenth)", "SELECT COUNT(*) FROM EMP WHERE PROCEDIMTO = '1'", 12, 48},
        {"procedure 1 or 2 only", "SELECT COUNT(*) FROM EMP WHERE PROCEDIMTO NOT IN ('1', '2')", 0,
         0},
        {"previous percentage", "SELECT COUNT(*) FROM EMP WHERE PORC_RET > 0", 10, 240},
        {"codes of eight digits",
         "SELECT COUNT(*) FROM EMP WHERE EMPLEADO GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'",
         240, 240},
        {"second identification missing",
         "SELECT COUNT(*) FROM EMP WHERE ID_ALTERNO = '' OR ID_ALTERNO IS NULL", 0, 0},
        {"reference code missing",
         "SELECT COUNT(*) FROM EMP WHERE DATO_EMV = '' OR LENGTH(DATO_EMV) > 20", 0, 0},
        {"one surname only", "SELECT COUNT(*) FROM EMP WHERE APELLIDOS NOT LIKE '_% _%'", 0, 0},
        {"prepaid health declared",
         "SELECT COUNT(*) FROM VARIABLE_TRAB WHERE NUMERO = 1 AND VALOR > 0", 5, 100},
        {"housing interest declared",
         "SELECT COUNT(*) FROM VARIABLE_TRAB WHERE NUMERO = 2 AND VALOR > 0", 2, 50},
        {"dependants declared", "SELECT COUNT(*) FROM VARIABLE_TRAB WHERE NUMERO = 3 AND VALOR = 1",
         5, 100},
        {"housing interest paid and declared",
         "SELECT COUNT(DISTINCT h.EMPLEADO) FROM NOMINA_HIST h JOIN AGRUPACION a ON a.CONCEPTO = "
         "h.CONCEPTO "
         "JOIN VARIABLE_TRAB v ON v.EMPLEADO = h.EMPLEADO AND v.NUMERO = 2 WHERE a.AGRUPACION = "
         "'VIVI'",
         2, 2},
        {"bonuses above the salary ceiling",
         "SELECT COUNT(DISTINCT h.EMPLEADO) FROM NOMINA_HIST h JOIN AGRUPACION a ON a.CONCEPTO = "
         "h.CONCEPTO "
         "WHERE a.AGRUPACION = 'BONO' AND h.EMPLEADO IN "
         "(SELECT EMPLEADO FROM NOMINA_HIST WHERE CONCEPTO IN ('0001', '0002') AND VALOR >= "
         "16000000)",
         1, 20},
        {"absences outside the period", "SELECT COUNT(*) FROM AUSENCIA WHERE FECHA < ?1", 3, 100},
        {"active but unpaid in the period",
         "SELECT COUNT(*) FROM EMP WHERE ESTADO = '' AND IND_P_LIQ <> 0 AND EMPLEADO NOT IN "
         "(SELECT EMPLEADO FROM NOMINA_HIST WHERE FECHA >= ?1)",
         2, 2},
        {"absences of another type", "SELECT COUNT(*) FROM AUSENCIA WHERE TIPO <> 'M'", 3, 100},
    };
    for (const Case& c : cases) {
        // All three dates go to every statement, and table() binds as many as the highest number
        // used. A query with only ?2 gets the first two, so ?2 is still the period's end; one
        // without parameters gets none.
        const long long n = db().count(c.sql, runDates());
        EXPECT_GE(n, c.atLeast) << c.what;
        EXPECT_LE(n, c.atMost) << c.what;
    }
}

TEST_F(DemoCompanyTest, UvtValuesAreThePublishedOnes) {
    // The amounts carry ".0" because SQLite writes a floating-point value that way when it is read
    // as text; the years do not.
    const std::pair<const char*, const char*> expected[] = {
        {"2012", "26049.0"}, {"2013", "26841.0"}, {"2014", "27485.0"}, {"2015", "28279.0"},
        {"2016", "29753.0"}, {"2017", "31859.0"}, {"2018", "33156.0"}, {"2019", "34270.0"},
        {"2020", "35607.0"}, {"2021", "36308.0"}, {"2022", "38004.0"}, {"2023", "42412.0"},
        {"2024", "47065.0"}, {"2025", "49799.0"}, {"2026", "52374.0"},
    };
    const auto rows = db().rows("SELECT CLAVE, ANO, VALOR FROM VALOR_LEGAL ORDER BY CLAVE, ANO");
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Comparing the whole row also shows that UVT is the only key in the table, since the
        // query does not filter on CLAVE.
        EXPECT_EQ(rows[i], (Row{"UVT", expected[i].first, expected[i].second}))
            << expected[i].first;
    }
}

TEST_F(DemoCompanyTest, WithholdingTableIsArticle383InUvt) {
    // The brackets join without gaps: each starts where the one before ends, and the last has no
    // upper end, which reads "NULL". The fourth column repeats the lower edge. The fifth is close
    // to what the bracket before gives at that edge: (360 - 150) * 28 % + 10 = 68.8, against 69 in
    // the row from 360.
    const std::vector<Row> expected = {
        {"0.0", "95.0", "0.0", "0.0", "0.0"},
        {"95.0", "150.0", "19.0", "95.0", "0.0"},
        {"150.0", "360.0", "28.0", "150.0", "10.0"},
        {"360.0", "640.0", "33.0", "360.0", "69.0"},
        {"640.0", "945.0", "35.0", "640.0", "162.0"},
        {"945.0", "2300.0", "37.0", "945.0", "268.0"},
        {"2300.0", "NULL", "39.0", "2300.0", "770.0"},
    };
    // The class comes from PRF and is not written here, so the test also fails when PRF points to
    // a class that has no brackets.
    EXPECT_EQ(db().rows("SELECT DESDE_UVT, HASTA_UVT, TASA, RESTA_UVT, SUMA_UVT FROM TABLA_RET "
                        "WHERE CLASE = (SELECT CLASE_TIMP FROM PRF) ORDER BY DESDE_UVT"),
              expected);
    // With seven rows found for that class, a total of seven leaves none for another.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM TABLA_RET"), 7);
}

TEST_F(DemoCompanyTest, SystemRecordsHoldOneRowEach) {
    // The query has no condition and the whole result is compared, so a second row fails as surely
    // as a wrong value.
    EXPECT_EQ(db().rows("SELECT SAL_MIN_CONV, SAL_MIN_LEGA, SAL_MIN_EMPR, PORC_SAL_INT, REL_SALIN "
                        "FROM VSY"),
              (std::vector<Row>{{"1750905.0", "1750905.0", "1750905.0", "30.0", "2"}}));
    EXPECT_EQ(db().rows("SELECT CLASE_TIMP, EXN_SEM, PRC_OBL, VRB_SLD, N_VAR_TRAB FROM PRF"),
              (std::vector<Row>{{"383", "25.0", "30.0", "1", "2"}}));
    EXPECT_EQ(db().rows("SELECT TIPO_NOMINA, NOMBRE FROM TNM ORDER BY TIPO_NOMINA"),
              (std::vector<Row>{{"MENS", "MENSUAL"}, {"QUIN", "QUINCENAL"}}));
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM EMV"), 0);
}

TEST_F(DemoCompanyTest, NamesAreSpanishInUtf8AndFitTheRecord) {
    const auto names = db().rows("SELECT EMPLEADO, APELLIDOS, NOMBRES FROM EMP");
    // Number of texts that contain each letter, kept to show that the names really exercise the
    // conversion.
    std::map<std::string, int> letters;
    for (const Row& r : names) {
        for (const std::string& text : {r[1], r[2]}) {
            EXPECT_TRUE(fitsCp1252(text)) << r[0] << ": " << text;
            // The width is measured in code page 1252, where each letter is one byte. "MUÑOZ" is
            // five bytes there but six in UTF-8, so measuring the UTF-8 text would count accented
            // names as too long.
            EXPECT_LE(utf8ToCp1252(text).size(), 40u) << r[0] << ": " << text;
            for (const char* letter : {"Á", "É", "Í", "Ó", "Ú", "Ñ"}) {
                letters[letter] += text.find(letter) != std::string::npos;
            }
        }
    }
    // If accents were lost on the way to the database, the checks above would still pass on plain
    // letters; this one would not.
    for (const char* letter : {"Á", "É", "Í", "Ó", "Ú", "Ñ"})
        EXPECT_GT(letters[letter], 0) << letter;
    for (const Row& r : db().rows("SELECT CONCEPTO, NOMBRE FROM CPT"))
        EXPECT_TRUE(fitsCp1252(r[1])) << r[0];
}

// Both concepts run on the demo: the reform's limits raise the taxable
// base of some high earners and never lower anybody's.
TEST(DemoCompany, TheLimitsOfTheReformBindForSomeHighEarners) {
    test_support::Workspace w("kolt3_demo_law");
    std::map<std::string, std::map<std::string, Row>> lines;  // concept, employee, columns
    for (const std::string code : {"RF01", "RF23"}) {
        // Each run on a company of its own, as the demo made it.
        const std::string db = code + ".db";
        ASSERT_EQ(w.run({"demo", db}).exitCode, 0);
        // The user's name becomes part of the listing's file name, so passing the concept there
        // keeps KOLT3RF01.txt and KOLT3RF23.txt side by side in the workspace.
        const test_support::Outcome o =
            w.run({"run", "--db", db, "--concept", code, "--from", "2025-07-01", "--to",
                   "2026-06-30", "--web", "--user", code, "--pathbase", "."});
        ASSERT_EQ(o.exitCode, 0) << o.err;
        for (const std::string& line :
             test_support::lines(test_support::readFile(w.path("KOLT3" + code + ".txt")))) {
            Row columns;
            std::size_t from = 0;
            // A column ends at its bar and whatever follows the last bar is dropped: "A|B|" gives
            // two columns, "A|B" only one.
            for (std::size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
                columns.push_back(line.substr(from, bar - from));
            // Employee lines are told from the rest of the listing by their 21 columns, and from
            // the header by its first column.
            if (columns.size() == 21 && columns[0] != "EMPLEADO") lines[code][columns[0]] = columns;
        }
    }
    // stod stops at the first comma and would read "1,750,905" as 1, so the thousands separators
    // go first.
    auto amount = [](std::string text) {
        std::erase(text, ',');
        return std::stod(text);
    };
    // With equal sizes, and at() throwing for an employee who is missing below, both listings must
    // hold the same people.
    ASSERT_EQ(lines["RF01"].size(), lines["RF23"].size());
    ASSERT_GT(lines["RF01"].size(), 200u);
    int higher = 0;
    for (const auto& [employee, written] : lines["RF01"]) {
        const Row& reform = lines["RF23"].at(employee);
        // Pension and AFC, housing, prepaid health, dependants, exempt income:
        // each the same or lower, and whatever they lost is taxable.
        double lost = 0;
        // Positions in the listing, counted from 0, in the order just named.
        for (std::size_t column : {8u, 9u, 10u, 11u, 15u}) {
            EXPECT_LE(amount(reform[column]), amount(written[column]))
                << employee << " column " << column;
            lost += amount(written[column]) - amount(reform[column]);
        }
        const double base = amount(written[16]), reformBase = amount(reform[16]);
        // If the exempt income falls from 9,000,000 to 6,000,000 and the other four columns stay,
        // `lost` is 3,000,000 and the base must rise by as much. The margin of 2.5 is half a unit
        // for each of the five columns.
        EXPECT_NEAR(reformBase - base, lost, 2.5) << employee;
        EXPECT_GE(amount(reform[5]), amount(written[5])) << employee;
        // Columns that must not depend on the limits, so they are compared as text, to the last
        // character.
        for (std::size_t column : {2u, 3u, 4u, 6u, 7u, 12u, 13u})
            EXPECT_EQ(reform[column], written[column]) << employee;
        // Without this count the test would also pass if the two concepts gave the same results
        // for everyone.
        higher += reformBase > base;
    }
    EXPECT_GE(higher, 20);
}

// Bad texts in the five parameters run the written rules: the traced run
// writes the listing, the trace and the records of a run without them.
TEST(DemoCompany, BadLimitTextsRunAsTheWrittenRules) {
    // 400 nines are far above the largest double, about 1.8e308.
    const std::string digits400(400, '9');
    // This is 10 to the power of -400, below the smallest double above zero: a positive text that
    // would turn into 0 when converted.
    const std::string tiny400 = "0." + std::string(399, '0') + "1";
    // The value is 1e307, which a double still holds; multiplied by a UVT of 52374 it would be
    // about 5.2e311, which it does not.
    const std::string huge =
        "1" + std::string(307, '0');  // a limit beyond a double once multiplied
    // Each variant spoils the three numeric limits in other ways: too small, in exponent form or
    // too large; negative or a word; too large at once or only after multiplying. The first also
    // sets both switches to S, so the switches alone must not bring the limits into play.
    const std::vector<std::vector<std::pair<std::string, std::string>>> variants = {
        {{"RetTopeExnUVT", tiny400},
         {"RetLimGlbPor", "1e5"},
         {"RetLimGlbUVT", digits400},
         {"RetLimGlbObl", "S"},
         {"RetLimGlbOtr", "S"}},
        {{"RetTopeExnUVT", "-65.83"}, {"RetLimGlbPor", "-40"}, {"RetLimGlbUVT", "mucho"}},
        {{"RetTopeExnUVT", digits400}, {"RetLimGlbPor", huge}, {"RetLimGlbUVT", huge}},
    };
    test_support::Workspace w("kolt3_demo_bad");
    // Makes a fresh company, changes its parameters, runs RF01 and returns four texts: the
    // listing, the trace, and what EMP and EMV hold afterwards. It uses EXPECT and not ASSERT,
    // because ASSERT cannot leave a function that returns a value.
    auto run = [&w](const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& params) {
        const std::string db = name + ".db";
        EXPECT_EQ(w.run({"demo", db}).exitCode, 0);
        // The temporary Db closes at the end of the statement, so no connection of the test is
        // open while the command runs. Every run gets this setting, the one without bad texts
        // included, or the traces could not be equal.
        test_support::Db(w.path(db))
            .exec("UPDATE CPT_PARAM SET VALOR = '1' WHERE PARAMETRO = 'RetDebug'");
        for (const auto& [param, value] : params) {
            // exec takes no parameters, so the text is joined into the statement and must not
            // contain a quote; none of the variants does. UPDATE changes only rows that exist,
            // which the demo provides for all five names.
            test_support::Db(w.path(db))
                .exec("UPDATE CPT_PARAM SET VALOR = '" + value +
                      "' WHERE CONCEPTO = 'RF01' AND PARAMETRO = '" + param + "'");
        }
        // The same output names for every run: the trace names the listing.
        std::filesystem::remove_all(w.path("out"));
        std::filesystem::create_directory(w.path("out"));
        const test_support::Outcome o = w.run(
            {"run", "--db", db, "--concept", "RF01", "--from", "2025-07-01", "--to", "2026-06-30",
             "--web", "--user", "U", "--pathbase", "out", "--trace", "out/run.trace"});
        EXPECT_EQ(o.exitCode, 0) << o.err;
        test_support::Db d(w.path(db));
        return std::vector<
            std::string>{test_support::readFile(w.path("out/KOLT3U.txt")),
                         test_support::readFile(w.path("out/run.trace")),
                         d.value("SELECT GROUP_CONCAT(EMPLEADO || ' ' || PORC_RET || ' ' || "
                                 "PROCEDIMTO, ';') FROM EMP"),
                         d.value("SELECT GROUP_CONCAT(EMPLEADO || ' ' || VALOR, ';') FROM EMV")};
    };
    const std::vector<std::string> written = run("written", {});
    // Two empty or very short traces would be equal too and prove nothing.
    ASSERT_GT(written[1].size(), 100'000u) << "a traced run";
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> bad = run("bad" + std::to_string(i), variants[i]);
        // The listing and the trace are compared inside EXPECT_TRUE so that a failure prints a
        // word and not two very long texts.
        EXPECT_TRUE(bad[0] == written[0]) << "listing";
        EXPECT_TRUE(bad[1] == written[1]) << "trace";
        EXPECT_EQ(bad[2], written[2]) << "EMP";
        EXPECT_EQ(bad[3], written[3]) << "EMV";
        // The trace must not mention the global limit at all, as it was never applied.
        EXPECT_EQ(bad[1].find("Limite global"), std::string::npos);
    }
}

// `params list` on the demo: every parameter of the catalogue on one line
// of its own, once, with the value of the concept; nothing else stored.
TEST(DemoCompany, ParamsListShowsEveryParameterOnce) {
    test_support::Workspace w("kolt3_demo_params");
    ASSERT_EQ(w.run({"demo", "d.db"}).exitCode, 0);
    // A second row for a name that differs only by a trailing blank is the
    // same parameter to the run; the list still shows it once.
    test_support::Db(w.path("d.db"))
        .exec("INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES ('RF23', 'RetSemDenD ', "
              "'13')");
    // RF01 shows the limits switched off and RF23 those of the reform. RetSemDenD is the name that
    // was given a second row above.
    const std::map<std::string, std::map<std::string, std::string>> values = {
        {"RF01",
         {{"RetSemDenD", "13"},
          {"RetTopeExnUVT", "0"},
          {"RetLimGlbPor", "0"},
          {"RetLimGlbUVT", "0"},
          {"RetLimGlbObl", "N"},
          {"RetLimGlbOtr", "N"}}},
        {"RF23",
         {{"RetSemDenD", "13"},
          {"RetTopeExnUVT", "65.83"},
          {"RetLimGlbPor", "40"},
          {"RetLimGlbUVT", "111.67"},
          {"RetLimGlbObl", "S"},
          {"RetLimGlbOtr", "N"}}},
    };
    for (const auto& [code, shown] : values) {
        SCOPED_TRACE(code);
        const test_support::Outcome o =
            w.run({"params", "list", "--db", "d.db", "--concept", code});
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const std::vector<std::string> out = test_support::lines(o.out);
        std::map<std::string, int> times;
        for (const std::string& line : out) {
            // The blank after the name keeps one parameter from being counted for another that
            // begins the same way: "Prf:Fechafin" is also the beginning of "Prf:FechafinN".
            for (const ParameterInfo& p : policyParameters())
                if (line.starts_with("  " + std::string(p.name) + " ")) ++times[p.name];
        }
        // A parameter absent from the list has no entry in the map, and reading it gives 0, so it
        // fails like one shown twice.
        for (const ParameterInfo& p : policyParameters())
            EXPECT_EQ(times[p.name], 1) << p.name << "\n" << o.out;
        for (const auto& [name, value] : shown) {
            for (const std::string& line : out) {
                if (!line.starts_with("  " + name + " ")) continue;
                // The value starts after two blanks and a name column 18 wide, at position 20. The
                // blank behind it makes the match exact: "0 " does not accept "0.5", nor "13 " a
                // value of 130.
                EXPECT_TRUE(line.substr(2 + 18).starts_with(value + " ")) << line;
            }
        }
        // The extra row with the trailing blank must lead to neither of these two texts in the
        // output.
        EXPECT_EQ(o.out.find("Otros par"), std::string::npos) << o.out;
        EXPECT_EQ(o.out.find("Aviso"), std::string::npos) << o.out;
    }
}

TEST(DemoCompany, WritesTheSameRowsOnEveryRun) {
    // Two separate files in separate folders, so the second company cannot pick up anything from
    // the first.
    TempDatabase first("first");
    TempDatabase second("second");
    const DemoSummary a = createDemoCompany(first.db());
    const DemoSummary b = createDemoCompany(second.db());
    EXPECT_EQ(a.historyRows, b.historyRows);
    const auto rowsA = first.dump();
    const auto rowsB = second.dump();
    // The sizes give a readable message first. The rows are then compared as a whole, without
    // printing thousands of them on a failure; dump() sorts, so the order of writing plays no
    // part.
    ASSERT_EQ(rowsA.size(), rowsB.size());
    EXPECT_TRUE(rowsA == rowsB) << "the second run differs from the first";
}

TEST(DemoCompany, WritesTheCompanyOfTheSizeAskedFor) {
    TempDatabase db("sized");
    const DemoSummary summary = createDemoCompany(db.db(), 500);
    EXPECT_EQ(summary.employees, 500);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM EMP"), 500);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM NOMINA_HIST"), summary.historyRows);
    // Codes must stay unique in a larger company too, beyond the default size that the shared
    // tests look at.
    EXPECT_EQ(db.count("SELECT COUNT(DISTINCT EMPLEADO) FROM EMP"), 500);
    // Just below the range, negative, and one above the largest size allowed.
    for (const int wrong : {0, -1, demo::kMaxEmployees + 1}) {
        TempDatabase empty("wrong");
        EXPECT_THROW(createDemoCompany(empty.db(), wrong), std::invalid_argument) << wrong;
        // The refusal must leave no row in any table that dump() reads. The database is new on
        // each turn, so one wrong size cannot affect the next.
        EXPECT_TRUE(empty.dump().empty()) << wrong;
    }
}

TEST(DemoCompany, RefusesADatabaseThatHoldsACompany) {
    TempDatabase db("refuse");
    const DemoSummary summary = createDemoCompany(db.db());
    // Taken between the two calls, so comparing it afterwards shows that the refused one neither
    // added, changed nor removed a row.
    const auto before = db.dump();
    EXPECT_THROW(createDemoCompany(db.db()), std::runtime_error);
    EXPECT_EQ(db.dump(), before);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM NOMINA_HIST"), summary.historyRows);
}

TEST(DemoCompany, WritesNothingNextToAnotherCompany) {
    TempDatabase db("other");
    // A single employee, with the concept tables still empty, is enough for the demo to refuse.
    // TempDatabase offers only queries, so the row goes in through the raw handle.
    ASSERT_EQ(sqlite3_exec(db.db(),
                           "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES) VALUES ('1', 'PÉREZ', "
                           "'ANA')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(createDemoCompany(db.db()), std::runtime_error);
    // The employee is still the only one, and the concepts and parameters were not left behind by
    // a write that stopped halfway.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM EMP"), 1);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM CPT"), 0);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM CPT_PARAM"), 0);
}

}  // namespace
}  // namespace kolt3::cli
