/*
 * Checks the part of a data host that does not depend on a database. ScriptedHost supplies the
 * steps HostCore calls, so a test can count them, let them succeed or make them throw, while
 * operations are called through the DataLibrary interface as a caller would. What is checked is
 * the error state left behind: which file and operation pairs exist, how a data source's exception
 * becomes a coded error, and when an old error goes away. Other tests cover the held policy row,
 * the keeping of amounts by date and group, index notes and SQL literals.
 */
#include "host/engine/host_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "host/data_source_error.h"
#include "host/engine/database_core.h"
#include "tests/host/host_cases.h"

namespace kolt3::host {
namespace {

using contract::expectError;
using contract::expectOk;

// The codes and texts are the ones the policy shows and a host's callers
// compare; they stay as they are.
TEST(HostErrorTest, FactoriesGiveTheContractsCodesAndTexts) {
    // The expected values are written out instead of taken from the factories' own constants, so a
    // changed code or text is noticed. Without a message argument the message is empty.
    struct Case {
        HostError error;
        int code;
        const char* text;
        const char* message;
    } const cases[] = {
        {notFound(File::EMV), 35, "Registro no encontrado", ""},
        {notFound(File::EMP, "m"), 35, "Registro no encontrado", "m"},
        {duplicateKey(File::EMV), 40, "Registro duplicado", ""},
        {writeError(File::RRU, "disco"), 5, "Error de escritura", "disco"},
        {readError(File::TNM, "io"), 30, "Error de lectura", "io"},
        {sqlError(File::PRF, "syntax"), 90, "Error de SQL", "syntax"},
        {badOperation(File::EMP), 80, "Operaci\xC3\xB3n no permitida", ""},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(static_cast<int>(k.error.code), k.code) << k.text;
        EXPECT_EQ(k.error.text, k.text);
        EXPECT_EQ(k.error.message, k.message) << k.text;
    }
    EXPECT_EQ(missingKeyColumn("EMPLEADO"), "la selecci\xC3\xB3n no tiene la columna EMPLEADO");
}

// A host whose every step does what the test asks: nothing, or throw the
// data source's error.
class ScriptedHost final : public HostCore {
public:
    // Run by every data step below. The default does nothing, so an operation succeeds unless the
    // test replaces it.
    std::function<void()> step = [] {};
    // How many data steps HostCore asked for; zero proves that an operation was turned down before
    // it reached the host.
    int steps = 0;

    // The calculations and the employee hooks have fixed answers and do not go through step, so
    // they neither add to the count nor throw.
    std::string VARCPTGEN(std::string_view, std::string_view d1, std::string_view, std::string_view,
                          std::optional<std::uint8_t>) override {
        return std::string(d1);
    }
    double O_SALPRO(std::string_view, std::string_view, std::string_view, std::string_view,
                    std::int32_t, std::int32_t, std::uint8_t) override {
        return 0;
    }
    std::uint8_t O_TABIMP(std::string_view, double) override { return 0; }
    double LEERESSO_P(std::string_view, std::string_view, std::uint8_t, std::uint8_t) override {
        return 0;
    }
    double LEERVRBTRB(std::uint8_t) override { return 0; }
    double O_REVAPE(std::string_view, std::int32_t, std::int32_t, std::string_view,
                    std::uint8_t) override {
        return 0;
    }
    void beginEmployee() override {}
    void keepEmployee() override {}
    void discardEmployee() override {}

    // Puts the host in an error state without any operation, so that a test can see whether the
    // next one replaces or clears it.
    void failWith(HostError e) { fail(std::move(e)); }
    // Stands for what a successful policy selection leaves: one row waiting for next.
    void hold(PrfRecord row) { holdPolicyRow(row); }

private:
    void run() {
        // Counted before the step runs, so a step that throws is counted too.
        ++steps;
        step();
    }
    void selectEmployees(std::string_view) override { run(); }
    void selectPolicy(std::string_view) override { run(); }
    bool nextEmployee() override {
        run();
        // There is always another employee; a loop that reads EMP until the end would not stop
        // with this host.
        return true;
    }
    void putEmployee() override { run(); }
    void getVariable() override { run(); }
    void addVariable() override { run(); }
    void putVariable() override { run(); }
    void getPayrollType() override { run(); }
    void appendTrace() override { run(); }
};

struct Operation {
    const char* name;
    std::function<void(DataLibrary&, File)> call;
};

// The tests find operations by these names, so a name here must match the keys of the map and the
// cases below.
const Operation kOperations[] = {
    {"setSelection", [](DataLibrary& d, File f) { d.setSelection(f, "SELECT 1"); }},
    {"next", [](DataLibrary& d, File f) { d.next(f); }},
    {"clear", [](DataLibrary& d, File f) { d.clear(f); }},
    {"get", [](DataLibrary& d, File f) { d.get(f); }},
    {"add", [](DataLibrary& d, File f) { d.add(f); }},
    {"put", [](DataLibrary& d, File f) { d.put(f); }},
    {"append", [](DataLibrary& d, File f) { d.append(f); }},
};

// Which file has which operation; every other pair fails with code 80
// without reaching the host, and a success clears an earlier error.
TEST(HostCoreTest, EachFileHasItsOperationsOnly) {
    const std::map<std::string, std::set<File>> has = {
        {"setSelection", {File::EMP, File::PRF}},
        {"next", {File::EMP, File::PRF}},
        {"clear", {File::EMV, File::TNM}},
        {"get", {File::EMV, File::TNM}},
        {"add", {File::EMV}},
        {"put", {File::EMP, File::EMV}},
        {"append", {File::RRU}},
    };
    for (const auto& op : kOperations) {
        for (const File file : {File::EMP, File::PRF, File::EMV, File::TNM, File::RRU}) {
            // A new host for each pair, so that neither the count nor an error carries over from
            // the one before.
            ScriptedHost h;
            // The earlier error names another error code, and mostly another file, than the
            // refusals expect, so a host that merely kept it would fail both branches.
            h.failWith(notFound(File::TNM));
            op.call(h, file);
            const std::string where = std::string(op.name) + " " + fileName(file);
            if (has.at(op.name).count(file) != 0) {
                // The count is not checked here: clear has no scripted step, and next on PRF with
                // no row held returns false, which is an end and not an error.
                expectOk(h, where);
            } else {
                expectError(h, badOperation(file), where);
                EXPECT_EQ(h.steps, 0) << where;
            }
        }
    }
}

// The data source's error becomes the error state of the operation that
// met it: an SQL error for a selection, a read error for get, a write
// error for add, put and append.
TEST(HostCoreTest, DataSourceErrorsBecomeTheOperationsError) {
    struct Case {
        const char* operation;
        File file;
        HostError expected;
    } const cases[] = {
        {"setSelection", File::EMP, sqlError(File::EMP, "lost")},
        {"setSelection", File::PRF, sqlError(File::PRF, "lost")},
        {"get", File::EMV, readError(File::EMV, "lost")},
        {"get", File::TNM, readError(File::TNM, "lost")},
        {"add", File::EMV, writeError(File::EMV, "lost")},
        {"put", File::EMP, writeError(File::EMP, "lost")},
        {"put", File::EMV, writeError(File::EMV, "lost")},
        {"append", File::RRU, writeError(File::RRU, "lost")},
    };
    for (const auto& k : cases) {
        ScriptedHost h;
        // The exception carries only the text "lost"; the code and file in the expected error must
        // therefore come from the operation that caught it.
        h.step = [] { throw DataSourceError("lost"); };
        for (const auto& op : kOperations)
            if (std::string(op.name) == k.operation) op.call(h, k.file);
        expectError(h, k.expected, std::string(k.operation) + " " + fileName(k.file));
    }
}

// The PRF row a selection holds is fetched once; a new selection drops a
// row not yet fetched, even when it fails.
TEST(HostCoreTest, PolicyRowIsFetchedOnceAndDroppedByANewSelection) {
    ScriptedHost h;
    // Nothing was selected yet, which reads as the end of the rows.
    EXPECT_FALSE(h.next(File::PRF));
    PrfRecord row;
    row.Clase_TImp = "T1";
    h.hold(row);
    ASSERT_TRUE(h.next(File::PRF));
    EXPECT_EQ(h.prf().Clase_TImp, "T1");
    EXPECT_FALSE(h.next(File::PRF));

    h.hold(row);
    h.setSelection(File::PRF, "SELECT 1");
    EXPECT_FALSE(h.next(File::PRF));
    // The row is held again because the selection before dropped it. This time the selection
    // throws, and the old row must still go, or a caller that overlooked the error would read the
    // previous selection's policy.
    h.hold(row);
    h.step = [] { throw DataSourceError("lost"); };
    h.setSelection(File::PRF, "SELECT 1");
    EXPECT_FALSE(h.next(File::PRF));
}

// The rows both database hosts read go through one keeper: a row without a
// valid date is in no range, and an absence is summed by its own type.
TEST(HostCoreTest, KeptRowsAreNumberedAndDatelessOnesLeftOut) {
    GroupingTable codes;
    // The group AUS has VAC as its one member; OTRO is left outside on purpose.
    codes.add("AUS", "VAC");
    EmployeeAmounts absences;
    absences.reset("E1", {0, 100});
    keepAmount({10, "VAC", std::string_view("PAGA"), 3.0, 1}, codes, absences);
    // The amount of 50 has no date. If it were kept, the size would be 4 and the sums far off.
    keepAmount({std::nullopt, "VAC", std::string_view("PAGA"), 50.0, 2}, codes, absences);
    keepAmount({20, "VAC", std::string_view("NOPAGA"), 4.0, 3}, codes, absences);
    // Kept, since it has a date, but in no sum for AUS. It has no type either.
    keepAmount({30, "OTRO", std::nullopt, 7.0, 4}, codes, absences);
    EXPECT_EQ(absences.size(), 3u);
    const GroupMembers& aus = *codes.members("AUS");
    // 3 of day 10 plus 4 of day 20; with OTRO taken in by mistake it would be 14.
    EXPECT_EQ(absences.sum(aus, {0, 100}), 7.0);
    EXPECT_EQ(absences.sum(aus, {0, 100}, codes.codeId("PAGA")), 3.0);
    // From day 15 on, day 10 is out of range, and the type leaves the 4 of day 20.
    EXPECT_EQ(absences.sum(aus, {15, 100}, codes.codeId("NOPAGA")), 4.0);
}

TEST(HostCoreTest, LookupIndexNotesSayWhatWasMadeOrWhyNot) {
    EXPECT_EQ(lookupIndexNote("KOLT3_NH", "NOMINA_HIST", "EMPLEADO, FECHA"),
              "se creó el índice KOLT3_NH en NOMINA_HIST (EMPLEADO, FECHA) para las búsquedas de "
              "la corrida");
    // The fourth argument, the database's error, is what turns the note from made to not made. The
    // text also says what follows: lookups read the whole table.
    EXPECT_EQ(lookupIndexNote("KOLT3_NH", "NOMINA_HIST", "EMPLEADO, FECHA", "disk I/O error"),
              "no se pudo crear el índice KOLT3_NH en NOMINA_HIST (EMPLEADO, FECHA) (disk I/O "
              "error): "
              "las búsquedas leerán la tabla entera");
}

TEST(HostCoreTest, SqlLiteralDoublesQuotes) {
    ScriptedHost h;
    // These are the shared contract cases.
    contract::expectSqlLiterals(h);
}

}  // namespace
}  // namespace kolt3::host
