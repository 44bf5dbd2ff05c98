// The history read ahead on threads of their own gives each employee the
// rows the run's own pass gives, whatever the order of the selection, and
// leaves the run free to write and commit.
#include "host/sqlite/history_prefetch.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/dates.h"
#include "host/engine/code_list.h"
#include "host/sqlite/database.h"
#include "host/sqlite/ordered_history.h"
#include "host/sqlite/schema.h"
#include "host/sqlite/sqlite_host.h"

namespace kolt3::sqlite {
namespace {

using host::DayRange;
using host::File;

const char* const kConcepts[] = {"SAL", "BON", "HEX"};

std::string code(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "E%03d", i);
    return text;
}

DayRange days(const char* first, const char* last) { return {*isoToDay(first), *isoToDay(last)}; }

// 150 employees, each with up to 18 months of three concepts, and the rows
// only a database holds: codes stored with trailing blanks, dates that are
// not valid or missing, amounts that are NULL or not numbers, an employee
// with no rows.
class PrefetchTest : public ::testing::Test {
protected:
    static constexpr int kEmployees = 150;

    void SetUp() override {
        char pattern[] = "/tmp/kolt3-prefetch-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        path = (dir / "nomina.db").string();
        Database db = Database::open(path, Database::Mode::CreateIfMissing);
        createSchema(db.get());
        execute(db.get(), "BEGIN");
        Statement
            emp(db.get(),
                "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, TIPO_NOMINA, ESTADO, "
                "IND_P_LIQ, PORC_RET, PROCEDIMTO) VALUES (?1, 'A', 'B', 'QN', ' ', 1, 0, '1')");
        Statement row(db.get(), "INSERT INTO NOMINA_HIST VALUES (?1, ?2, ?3, ?4)");
        for (int i = 1; i <= kEmployees; ++i) {
            emp.reset();
            emp.bind(1, code(i)).run();
            if (i % 17 == 0) continue;  // no rows
            const std::string stored = i % 5 == 0 ? code(i) + "  " : code(i);
            for (int month = 0; month < 18; ++month) {
                char date[16];
                std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + month / 12,
                              month % 12 + 1, 1 + (i + month) % 28);
                for (int k = 0; k < 3; ++k) {
                    // Some employees' rows of a day come in another order,
                    // so each thread meets the concepts in its own order.
                    const int c = i % 3 == 0 ? 2 - k : k;
                    row.reset();
                    row.bind(1, stored)
                        .bind(2, c == 1 ? std::string("BON ") : std::string(kConcepts[c]))
                        .bind(3, std::string_view(date))
                        .bind(4, 1000.0 * i + 10.0 * month + c + 0.25)
                        .run();
                }
            }
            exec(db.get(), "INSERT INTO NOMINA_HIST VALUES ('" + stored +
                               "', 'SAL', '2026-02-30', 7), ('" + stored + "', 'SAL', NULL, 8)");
            if (i % 11 == 0)
                exec(db.get(), "INSERT INTO NOMINA_HIST VALUES ('" + stored +
                                   "', 'SAL', '2026-03-03', NULL), ('" + stored +
                                   "', 'HEX', '2026-03-03', 'abc')");
        }
        execute(db.get(),
                "INSERT INTO AGRUPACION VALUES ('ING', 'SAL'), ('ING', 'BON'), ('EXT', 'HEX');"
                "COMMIT");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static void exec(sqlite3* db, const std::string& sql) { execute(db, sql.c_str()); }

    std::filesystem::path dir;
    std::string path;
};

// The sums a policy asks of an employee's rows: each concept over a few
// ranges inside the days read.
std::vector<double> sumsOf(host::EmployeeAmounts& rows, host::GroupingTable& codes) {
    const DayRange ranges[] = {days("2025-07-01", "2026-06-30"), days("2026-01-01", "2026-03-31"),
                               days("2026-03-03", "2026-03-03")};
    std::vector<double> sums;
    for (const char* name : kConcepts) {
        host::GroupMembers members(codes.codeId(name) + 1, 0);
        members[codes.codeId(name)] = 1;
        for (const DayRange& r : ranges) sums.push_back(rows.sum(members, r));
    }
    sums.push_back(static_cast<double>(rows.size()));
    return sums;
}

// A selection in the order a policy may fetch it: codes in order, then a
// gap of many rows, an employee twice, one behind the others, one with no
// rows and one with none in the table at all.
host::CodeList selection() {
    host::CodeList codes;
    for (int i = 1; i <= 30; ++i) codes.push_back(code(i));
    codes.push_back(code(30));
    for (int i = 90; i <= 150; ++i) codes.push_back(code(i));
    codes.push_back(code(7));
    codes.push_back("E999");
    codes.push_back(code(34));
    return codes;
}

TEST_F(PrefetchTest, EveryEmployeeGetsTheRowsThePassGives) {
    const DayRange read = days("2025-07-01", "2026-06-30");
    const host::CodeList codes = selection();
    Database db = Database::open(path, Database::Mode::Existing);

    // What the pass on the run's own connection gives.
    std::vector<std::vector<double>> expected;
    {
        OrderedHistory pass(db.get(), nullptr);
        host::GroupingTable table;
        host::EmployeeAmounts rows;
        for (std::size_t p = 0; p < codes.size(); ++p) {
            pass.load(std::string(codes[p]), read, table, rows);
            expected.push_back(sumsOf(rows, table));
        }
        pass.close();
    }
    ASSERT_GT(expected[0].back(), 0);

    execute(db.get(), "BEGIN IMMEDIATE");
    const struct {
        std::size_t readers;
        std::size_t from;
        std::size_t every;  // each employee, or every so many (the others passed by)
    } cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {2, 0, 3}, {2, 5, 1}, {3, 40, 7}, {1, 90, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("readers " + std::to_string(c.readers) + ", from " + std::to_string(c.from) +
                     ", every " + std::to_string(c.every));
        std::atomic<long> seeks{0};
        auto ahead = readHistoryAhead(db.get(), codes, c.from, read, c.readers, seeks);
        ASSERT_NE(ahead, nullptr);
        host::GroupingTable table;
        host::EmployeeAmounts rows;
        for (std::size_t p = c.from; p < codes.size(); p += c.every) {
            rows.reset(std::string(codes[p]), read);
            ASSERT_TRUE(ahead->take(p, table, rows)) << "place " << p;
            EXPECT_EQ(sumsOf(rows, table), expected[p]) << "place " << p << " " << codes[p];
            EXPECT_EQ(ahead->next(), p + 1);
        }
        ahead.reset();
        EXPECT_GE(seeks.load(), 1);
    }
    execute(db.get(), "ROLLBACK");
}

TEST_F(PrefetchTest, ItStartsOnlyInsideAWriteTransactionOfAFile) {
    const host::CodeList codes = selection();
    const DayRange read = days("2025-07-01", "2026-06-30");
    std::atomic<long> seeks{0};
    const auto start = [&](Database& db, std::size_t from, std::size_t readers) {
        return readHistoryAhead(db.get(), codes, from, read, readers, seeks);
    };
    Database db = Database::open(path, Database::Mode::Existing);
    EXPECT_EQ(start(db, 0, 2), nullptr);  // no transaction
    execute(db.get(), "BEGIN; SELECT count(*) FROM EMP");
    EXPECT_EQ(start(db, 0, 2), nullptr);  // reading only
    execute(db.get(), "ROLLBACK; BEGIN IMMEDIATE");
    EXPECT_EQ(start(db, codes.size(), 2), nullptr);
    EXPECT_EQ(start(db, 0, 0), nullptr);
    EXPECT_NE(start(db, 0, 2), nullptr);
    execute(db.get(), "ROLLBACK");

    Database memory = Database::open(":memory:", Database::Mode::CreateIfMissing);
    createSchema(memory.get());
    execute(memory.get(), "BEGIN IMMEDIATE");
    EXPECT_EQ(start(memory, 0, 2), nullptr);
    execute(memory.get(), "ROLLBACK");
}

TEST(PrefetchReaders, MoreThreadsOnlyWhereProcessorsAreToSpare) {
    const std::pair<unsigned, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1},
                                                      {4, 2}, {7, 2}, {8, 3}, {64, 3}};
    for (const auto& [processors, readers] : cases)
        EXPECT_EQ(host::RowsAhead::readersFor(processors), readers) << processors;
}

TEST(PrefetchReaders, TheProcessorsCountedAreThoseTheProcessMayUse) {
    cpu_set_t was;
    ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &was)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::size_t pinned = host::RowsAhead::readers();
    ASSERT_EQ(sched_setaffinity(0, sizeof was, &was), 0);
    EXPECT_EQ(pinned, 1u);
    EXPECT_EQ(host::RowsAhead::readers(),
              host::RowsAhead::readersFor(static_cast<unsigned>(CPU_COUNT(&was))));
}

// A run as the policy makes it: the first employee widens the days, most
// ask for their sums, some are passed over, every one is written back. Its
// sums are those of a host outside any run, and the run commits.
TEST_F(PrefetchTest, ARunGetsTheSameSumsAndCommitsItsWrites) {
    const char* const selectionSql =
        "SELECT * FROM (SELECT * FROM EMP WHERE EMPLEADO NOT BETWEEN 'E040' AND 'E080' "
        "UNION ALL SELECT * FROM EMP WHERE EMPLEADO = 'E020') "
        "ORDER BY EMPLEADO = 'E003', EMPLEADO";
    const struct {
        const char* grouping;
        const char* first;
        const char* last;
    } asks[] = {{"ING", "2026-01-01", "2026-06-30"},
                {"ING", "2025-07-01", "2026-06-30"},
                {"EXT", "2025-07-01", "2025-12-31"},
                {"EXT", "2026-03-03", "2026-03-03"}};

    // What a host outside any run answers, employee by employee.
    const auto ask = [&](SqliteHost& h, const std::string& employee) {
        std::vector<double> sums;
        for (const auto& a : asks)
            sums.push_back(h.O_SALPRO("ALT", "QN", employee, a.grouping, *isoToDay(a.first),
                                      *isoToDay(a.last), 0));
        return sums;
    };
    std::vector<std::vector<double>> expected;
    {
        auto outside = SqliteHost::open(path);
        outside->setSelection(File::EMP, selectionSql);
        while (outside->next(File::EMP)) {
            const std::string employee(outside->emp().EMPLEADO.trimmed());
            expected.push_back(ask(*outside, employee));
        }
    }

    auto run = SqliteHost::open(path);
    // A cache of a few pages: the run's writes outgrow it while the
    // history is read ahead, and must stay in memory rather than wait for
    // the readers' locks.
    execute(run->handle(), "PRAGMA cache_size = 4");
    run->beginRun();
    run->setSelection(File::EMP, selectionSql);
    ASSERT_EQ(run->errorText(), "");
    std::size_t fetched = 0;
    int asked = 0;
    while (run->next(File::EMP)) {
        run->beginEmployee();
        const std::string employee(run->emp().EMPLEADO.trimmed());
        ASSERT_LT(fetched, expected.size());
        if (fetched % 4 != 2) {
            EXPECT_EQ(ask(*run, employee), expected[fetched]) << employee;
            ++asked;
        }
        run->emp().PORC_RET = static_cast<double>(++fetched);
        run->put(File::EMP);
        run->keepEmployee();
    }
    EXPECT_EQ(fetched, expected.size());
    EXPECT_EQ(fetched, kEmployees - 41 + 1);
    EXPECT_GT(asked, 75);
    // The first two widen and settle the days; the rest came read ahead.
    EXPECT_EQ(run->employeesReadAhead(), asked - 2);
    run->endWalk();
    run->commitRun();
    run.reset();

    Database db = Database::open(path, Database::Mode::Existing);
    Statement written(db.get(), "SELECT count(*), max(PORC_RET) FROM EMP WHERE PORC_RET > 0");
    ASSERT_TRUE(written.step());
    EXPECT_EQ(written.whole(0), kEmployees - 41);  // E020 twice: its last value stays
    EXPECT_EQ(written.whole(1), static_cast<std::int32_t>(fetched));
}

}  // namespace
}  // namespace kolt3::sqlite
