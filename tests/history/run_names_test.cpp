// The codes and names a run's history rows get: the database's own, taken
// from the run's records where they came from the database whole, asked of
// the store for the others. EMP as a store holds it, the records as the
// host makes them from its rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "host/engine/database_core.h"
#include "host/history/run_history.h"

namespace kolt3::host {
namespace {

using EmpName = RunHistoryStore::EmpName;

// A store of EMP rows that records what it is asked and the rows written.
class NamesStore final : public RunHistoryStore {
public:
    explicit NamesStore(std::vector<EmpName> emp) : emp_(std::move(emp)) {}

    std::vector<std::string> asked;  // the codes findEmployees was given
    bool scanned = false;            // allEmployees was called
    std::vector<EmployeeRow> written;

    bool hasHistory() override { return true; }
    std::vector<RunSummary> listRuns() override { return {}; }
    std::optional<RunSummary> findRun(std::int64_t) override { return std::nullopt; }
    std::optional<std::int64_t> latestRun() override { return std::nullopt; }
    std::vector<EmployeeRow> runEmployees(std::int64_t) override { return written; }
    std::vector<EmployeeRow> runEmployeesAfter(std::int64_t, long, std::size_t) override {
        return {};
    }
    std::vector<EmployeeRow> employeeSeries(const std::string&) override { return {}; }

private:
    void createTables() override {}
    std::int64_t insertRun(RunKind, std::optional<std::int64_t>, const RunSettings&,
                           const RunSummary&) override {
        return 1;
    }
    void updateRunCounts(std::int64_t, const RunSummary&) override {}
    void insertRows(std::int64_t, const std::vector<EmployeeRow>& rows) override {
        written.insert(written.end(), rows.begin(), rows.end());
    }
    std::vector<std::optional<EmpName>>
    findEmployees(const std::vector<std::string>& codes) override {
        std::vector<std::optional<EmpName>> found;
        for (const std::string& code : codes) {
            asked.push_back(code);
            found.emplace_back();
            for (const EmpName& row : emp_)
                if (rtrim(row.code) == code) {
                    found.back() = row;
                    break;
                }
        }
        return found;
    }
    std::size_t codesAtOnce() const override { return 1000; }
    std::vector<EmpName> allEmployees() override {
        scanned = true;
        return emp_;
    }
    std::vector<EmployeeRow> changingRowsAfter(std::int64_t, long, std::size_t) override {
        return {};
    }
    std::vector<EmployeeRow> seriesRows(std::int64_t, long, long) override { return {}; }
    void beginUndo() override {}
    void commitUndo() override {}
    void rollbackUndo() override {}
    std::map<std::string, std::int64_t> undoneBy(std::int64_t, const std::vector<std::string>&,
                                                 std::int64_t) override {
        return {};
    }
    std::map<std::string, std::int64_t> laterChanges(std::int64_t,
                                                     const std::vector<std::string>&) override {
        return {};
    }
    std::map<std::string, EmpValues> currentValues(const std::vector<std::string>&) override {
        return {};
    }
    void restore(const std::vector<std::pair<std::string, EmpValues>>&) override {}

    std::vector<EmpName> emp_;
};

// The run's record of an EMP row, as the host fills the policy's record
// (Windows-1252, cut to the field's width) and the recorder keeps it.
EmployeeRecord fetched(const EmpName& row) {
    EmpRecord e;
    e.EMPLEADO = fromDb(row.code);
    e.APELLIDOS = fromDb(row.surnames);
    e.NOMBRES = fromDb(row.names);
    EmployeeRecord r;
    r.code = std::string(e.EMPLEADO.trimmed());
    r.surnames = std::string(e.APELLIDOS.trimmed());
    r.names = std::string(e.NOMBRES.trimmed());
    return r;
}

TEST(RunNames, EachRowIsNamedAsEmpDoesAskingOnlyForWhatTheRecordCannotTell) {
    const std::string forty(40, 'L');
    const std::string cutAtBlank = std::string(39, 'M') + " CASTILLO";
    struct Case {
        const char* what;
        EmpName row;        // as EMP holds it
        std::string shown;  // the history row's code and name
        bool asked;         // looked up by its code
    } const cases[] = {
        {"plain", {"E001", "PEREZ", "LUIS"}, "E001|PEREZ LUIS", false},
        {"code with trailing blanks, letters and a sign of the code page",
         {"E002   ", "MUÑOZ DÍAZ", "ANA €"},
         "E002|MUÑOZ DÍAZ ANA €",
         false},
        {"a letter the code page lacks", {"E003", "LOPEZ", "MARIA Ő"}, "E003|LOPEZ MARIA Ő", true},
        {"a question mark of its own", {"E005", "¿QUÉ?", "X"}, "E005|¿QUÉ? X", true},
        {"invalid UTF-8", {"E006", "RUIZ", "A\xC3("}, "E006|RUIZ A\xC3(", true},
        {"surnames as wide as the field", {"E007", forty, "N"}, "E007|" + forty + " N", true},
        {"surnames cut at a blank", {"E008", cutAtBlank, "N"}, "E008|" + cutAtBlank + " N", true},
        {"surnames two places short of the field",
         {"E009", std::string(38, 'S'), "N"},
         "E009|" + std::string(38, 'S') + " N",
         false},
        {"no surnames, blanks around the names", {"E010", "  ", "  JUAN  "}, "E010|JUAN", false},
        {"leading blanks kept inside", {"E011", " GARCIA", "  JUAN"}, "E011|GARCIA   JUAN", false},
        {"a code as wide as its field",
         {"E0120000000000000000", "GIL", "EVA"},
         "E0120000000000000000|GIL EVA",
         true},
        {"a code the code page lacks", {"EŐ13", "RUIZ", "PEDRO"}, "EŐ13|RUIZ PEDRO", false},
        // Two rows whose codes differ in trailing blanks: each row is named
        // by its own names (the lookup by code gave both the first row's).
        {"a code stored twice, first", {"E014", "UNO", "A"}, "E014|UNO A", false},
        {"a code stored twice, then padded", {"E014  ", "DOS", "B"}, "E014|DOS B", false},
    };
    std::vector<EmpName> emp;
    for (const Case& c : cases) emp.push_back(c.row);
    NamesStore store(emp);
    RunRecord record;
    for (const Case& c : cases) record.employees.add(fetched(c.row));
    store.recordRun(RunSettings{}, record);

    ASSERT_EQ(store.written.size(), std::size(cases));
    std::vector<std::string> expectAsked;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store.written[i].seq, static_cast<long>(i + 1));
        EXPECT_EQ(store.written[i].code + "|" + store.written[i].name, c.shown);
        if (c.asked) expectAsked.emplace_back(rtrim(c.row.code));
    }
    EXPECT_EQ(store.asked, expectAsked);
    EXPECT_TRUE(store.scanned) << "the code the code page lacks is found among EMP's rows";
}

// A run whose records all came whole asks the store nothing.
TEST(RunNames, ARunOfWholeRecordsAsksNothing) {
    std::vector<EmpName> emp;
    for (int i = 0; i < 2500; ++i)
        emp.push_back({"F" + std::to_string(10000 + i) + "  ", "ÑAÑEZ", "N" + std::to_string(i)});
    NamesStore store(emp);
    RunRecord record;
    for (const EmpName& row : emp) record.employees.add(fetched(row));
    store.recordRun(RunSettings{}, record);
    ASSERT_EQ(store.written.size(), emp.size());
    EXPECT_EQ(store.written.back().code, "F12499");
    EXPECT_EQ(store.written.back().name, "ÑAÑEZ N2499");
    EXPECT_TRUE(store.asked.empty());
    EXPECT_FALSE(store.scanned);
}

}  // namespace
}  // namespace kolt3::host
