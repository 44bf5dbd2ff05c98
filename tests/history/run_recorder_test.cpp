// The run recorder between a policy and the memory host: what it keeps of
// each employee from the calls a run makes, and that it passes every call on.
#include "host/history/run_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "host/memory/memory_host.h"
#include "host/trace_sink.h"
#include "tests/support/recording_report.h"

namespace kolt3::host {
namespace {

EmpRecord employee(const char* code, const char* procedure, double porcRet) {
    EmpRecord e;
    e.EMPLEADO = code;
    e.APELLIDOS = "APELLIDO";
    e.NOMBRES = code;
    e.Procedimto = procedure;
    e.PORC_RET = porcRet;
    return e;
}

// The listing line of an employee, with its percentages and bases in their
// columns (4 to 6 and 18, 19).
std::string listingLine(const std::string& code, const char* percentage, const char* monthly,
                        const char* uvt) {
    std::string line = code + "|NAME|1|2| 1.50|" + percentage + "|";
    for (int i = 6; i < 17; ++i) line += "          0|";
    return line + monthly + "|" + uvt + "|01.01.2010|12.00|";
}

class Recorder : public ::testing::Test {
protected:
    void SetUp() override {
        mem.addEmployee(employee("A", "1", 3.25));
        mem.addEmployee(employee("B", "1", 1.5));
        mem.addEmployee(employee("C", "2", 7.0));
        mem.addEmployee(employee("D", "2", 2.0));
    }
    void log(const std::string& line) {
        data.rru() = line;
        data.append(File::RRU);
    }

    memory::MemoryHost mem;
    RunRecorder recorder{mem, mem};
    DataLibrary& data = recorder.data();
    Runtime& runtime = recorder.runtime();
};

TEST_F(Recorder, KeepsEachEmployeesCourseAsTheRunGoes) {
    EXPECT_EQ(runtime.textMakeNew("KOLT3ANA.txt"), "");
    runtime.textAppend("EMPLEADO|NOMBRE|");
    data.setSelection(File::EMP, "SELECT * FROM EMP");
    log(" FILTRADO SELECT * FROM EMP WHERE A = 1 AND (B = 2\n OR C = 3)");

    // A: passed over by rule S, with its log line.
    ASSERT_TRUE(data.next(File::EMP));
    log(" Empleado A RetSemPm1Ps4 S EMP:Procedimto 1 RetSinActEMP N");

    // B: listed and written back.
    ASSERT_TRUE(data.next(File::EMP));
    log(" Empleado B RetSemPm1Ps4 A EMP:Procedimto 1 RetSinActEMP N RetSinActEMPOrg N");
    data.beginEmployee();
    runtime.textAppend(listingLine("B", " 4.33", "   3,690,000.00", "         123.00"));
    data.emp().PORC_RET = 4.33;
    data.emp().Procedimto = "2";
    data.put(File::EMP);
    data.keepEmployee();

    // C: not calculated; the first reason line counts, not the ERR line.
    ASSERT_TRUE(data.next(File::EMP));
    data.beginEmployee();
    log(" Empleado C no calculado: divisor Denom_1 ");
    log(" ERR# Despues de politica 2 RetSinActEMP N % Ret Actual    0.00 Procedimiento anterior 2");
    data.discardEmployee();

    // D: listed, not written back, its line cut before the bases.
    ASSERT_TRUE(data.next(File::EMP));
    data.beginEmployee();
    const std::string cut = listingLine("D", " 0.00", "   1,000.00", "  1.00").substr(0, 59);
    runtime.textAppend(cut);
    log(" PARA ACTUALIZAR EMP RetSinActEMP V RetSinActEMPOrg V");
    data.keepEmployee();

    EXPECT_FALSE(data.next(File::EMP));
    log("Calculos no realizados - Revise filtrado ");
    runtime.textClose();

    const RunRecord& run = recorder.record();
    const std::vector<EmployeeRecord> all = run.all();
    ASSERT_EQ(all.size(), 4u);
    const EmployeeRecord &a = all[0], &b = all[1], &c = all[2], &d = all[3];
    EXPECT_EQ(a.outcome, EmployeeOutcome::PassedOver);
    EXPECT_EQ(a.reason, " Empleado A RetSemPm1Ps4 S EMP:Procedimto 1 RetSinActEMP N");
    EXPECT_EQ(b.outcome, EmployeeOutcome::Updated);
    EXPECT_EQ(b.reason, "");
    EXPECT_EQ(b.procedureBefore, "1");
    EXPECT_EQ(b.percentageBefore, 1.5);
    EXPECT_EQ(b.procedureAfter, "2");
    EXPECT_EQ(b.percentageAfter, 4.33);
    EXPECT_EQ(b.procedureListed, "2");
    EXPECT_EQ(b.percentageListed, 4.33);
    EXPECT_EQ(b.monthlyBase, 3690000.0);
    EXPECT_EQ(b.baseUvt, 123.0);
    EXPECT_EQ(c.outcome, EmployeeOutcome::NotCalculated);
    EXPECT_EQ(c.reason, " Empleado C no calculado: divisor Denom_1");
    EXPECT_EQ(c.percentageAfter, 7.0);
    EXPECT_FALSE(c.listingLine);
    EXPECT_EQ(d.outcome, EmployeeOutcome::Listed);
    EXPECT_EQ(d.listingLine, cut);
    EXPECT_FALSE(d.monthlyBase);
    EXPECT_FALSE(d.baseUvt);
    EXPECT_EQ(d.percentageAfter, 2.0);
    EXPECT_EQ(d.reason, " PARA ACTUALIZAR EMP RetSinActEMP V RetSinActEMPOrg V");

    // Lines of the trace file: the run's first two (one record with a line
    // feed), then A's, B's, C's two, D's.
    EXPECT_EQ(a.traceLine, 2);
    EXPECT_EQ(b.traceLine, 3);
    EXPECT_EQ(c.traceLine, 4);
    EXPECT_EQ(d.traceLine, 6);
    EXPECT_EQ(run.traceLinesAtWalkEnd, 7);
    EXPECT_EQ(run.traceLines, 8);
    EXPECT_EQ(run.listingFile, "KOLT3ANA.txt");
    EXPECT_EQ(run.listingLines, 3);
    EXPECT_EQ(run.count(EmployeeOutcome::Listed), 1);
    EXPECT_EQ(run.count(EmployeeOutcome::Updated), 1);
    EXPECT_EQ(run.count(EmployeeOutcome::PassedOver), 1);
    EXPECT_EQ(run.count(EmployeeOutcome::NotCalculated), 1);
    EXPECT_EQ(run.counts.selected, 4);
    EXPECT_EQ(run.counts.changed, 1);

    // Everything went through to the host.
    EXPECT_EQ(mem.employees[1].PORC_RET, 4.33);
    EXPECT_EQ(mem.traceLines.size(), 7u);
    EXPECT_EQ(mem.textFiles["KOLT3ANA.txt"].size(), 3u);
}

TEST_F(Recorder, TraceLinesThatFailAreNotCounted) {
    mem.failTraceAppendsFrom = 1;
    mem.failTraceAppendsUntil = 3;
    data.setSelection(File::EMP, "SELECT * FROM EMP");
    log(" one");
    log(" lost");
    ASSERT_TRUE(data.next(File::EMP));
    log(" lost");
    EXPECT_EQ(data.errorCode(), 5);  // the host's error comes through
    log(" two");
    ASSERT_TRUE(data.next(File::EMP));
    EXPECT_EQ(recorder.record().all().at(1).traceLine, 2);
    EXPECT_EQ(mem.traceLines, (std::vector<std::string>{" one", " two"}));
}

// A run that writes no text file (the preview, the page images, the PDF)
// lists its employees in the report's detail bands, the same columns as the
// listing line.
TEST_F(Recorder, AReportDetailGivesTheListedColumnsWithoutATextFile) {
    test_support::RecordingReport engine(mem);
    mem.reportEngine = &engine;
    BandValues detail =
        listingColumns(listingLine("B", " 4.33", "   3,690,000.00", "         123.00"));
    detail.pop_back();  // the report has no column for the divisor

    data.setSelection(File::EMP, "SELECT * FROM EMP");
    ASSERT_TRUE(data.next(File::EMP));
    ASSERT_TRUE(data.next(File::EMP));
    data.beginEmployee();
    runtime.report().printDetail(detail, {});
    data.keepEmployee();
    // Another employee's detail outside its calculation is not taken.
    runtime.report().printDetail(detail, {});

    const std::vector<EmployeeRecord> all = recorder.record().all();
    const EmployeeRecord& b = all.at(1);
    EXPECT_EQ(b.outcome, EmployeeOutcome::Listed);
    EXPECT_EQ(b.procedureListed, "2");
    EXPECT_EQ(b.percentageListed, 4.33);
    EXPECT_EQ(b.monthlyBase, 3690000.0);
    EXPECT_EQ(b.baseUvt, 123.0);
    // Every column the report printed, joined as the listing joins them.
    const std::string line = listingLine("B", " 4.33", "   3,690,000.00", "         123.00");
    EXPECT_EQ(b.listingLine, line.substr(0, line.rfind('|', line.size() - 2) + 1));
    EXPECT_FALSE(all.at(0).percentageListed);
    EXPECT_EQ(engine.details.size(), 2u);  // the engine got both
}

// With the trace's writer as the source, each employee's place is where the
// writer stood at its fetch, whatever was written past the recorder (the
// console's own log lines, straight to the host).
TEST(RecorderPositions, EachEmployeeStartsWhereTheTraceWriterStoodAtItsFetch) {
    memory::MemoryHost mem;
    mem.addEmployee(employee("A", "1", 3.25));
    mem.addEmployee(employee("B", "1", 1.5));
    TracePosition writer;
    RunRecorder recorder(mem, mem, [&] { return writer; });
    const auto written = [&](long lines, std::int64_t bytes) {
        writer.lines += lines;
        writer.bytes += bytes;
    };
    recorder.data().setSelection(File::EMP, "SELECT * FROM EMP");
    written(1, 40);  // a line the recorder never sees
    ASSERT_TRUE(recorder.data().next(File::EMP));
    written(3, 300);
    ASSERT_TRUE(recorder.data().next(File::EMP));
    written(2, 120);
    EXPECT_FALSE(recorder.data().next(File::EMP));
    written(1, 10);
    const RunRecord& run = recorder.record();
    const std::vector<EmployeeRecord> all = run.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].traceLine, 1);
    EXPECT_EQ(all[0].traceFrom, 40);
    EXPECT_EQ(all[0].traceTo, 340);
    EXPECT_EQ(all[1].traceLine, 4);
    EXPECT_EQ(all[1].traceFrom, 340);
    EXPECT_EQ(all[1].traceTo, 460);
    EXPECT_EQ(run.traceLinesAtWalkEnd, 6);
    EXPECT_EQ(run.traceLines, 7);
}

// The spool gives back every record as it was added, through its file and,
// when no file can be made, from memory.
TEST(EmployeeSpool, GivesBackEveryRecordInOrder) {
    const auto record = [](int i) {
        EmployeeRecord e;
        e.code = "E" + std::to_string(i);
        e.surnames = std::string(static_cast<std::size_t>(i % 300), 'S');
        e.names = "N\xD1";
        e.procedureBefore = "1";
        e.percentageBefore = i / 7.0;
        e.procedureAfter = "2";
        e.percentageAfter = -i / 3.0;
        e.outcome = static_cast<EmployeeOutcome>(i % 4);
        if (i % 2 == 0) e.listingLine = "line " + std::to_string(i);
        if (i % 3 == 0) e.procedureListed = "2";
        if (i % 5 == 0) e.percentageListed = 4.33;
        if (i % 7 == 0) e.monthlyBase = 1e9 + i;
        if (i % 11 == 0) e.baseUvt = 0.0;
        e.reason = i % 13 == 0 ? "" : "reason";
        e.traceLine = i * 10;
        if (i % 2 == 1) e.traceFrom = std::int64_t{1} << 40;
        e.traceTo = i;
        return e;
    };
    const auto same = [](const EmployeeRecord& x, const EmployeeRecord& y) {
        return std::tie(x.code, x.surnames, x.names, x.procedureBefore, x.percentageBefore,
                        x.procedureAfter, x.percentageAfter, x.outcome, x.listingLine,
                        x.procedureListed, x.percentageListed, x.monthlyBase, x.baseUvt, x.reason,
                        x.traceLine, x.traceFrom, x.traceTo) ==
               std::tie(y.code, y.surnames, y.names, y.procedureBefore, y.percentageBefore,
                        y.procedureAfter, y.percentageAfter, y.outcome, y.listingLine,
                        y.procedureListed, y.percentageListed, y.monthlyBase, y.baseUvt, y.reason,
                        y.traceLine, y.traceFrom, y.traceTo);
    };
    for (const char* tmpdir : {"", "/nonexistent-kolt3-folder"}) {
        const char* was = std::getenv("TMPDIR");
        const std::string saved = was != nullptr ? was : "";
        if (*tmpdir != '\0') ::setenv("TMPDIR", tmpdir, 1);
        constexpr int kRecords = 2000;  // several blocks of the file
        {
            EmployeeSpool spool;
            for (int i = 0; i < kRecords; ++i) spool.add(record(i));
            EXPECT_EQ(spool.size(), kRecords);
            for (int pass = 0; pass < 2; ++pass) {  // read back twice: the spool stays
                int i = 0;
                spool.forEach([&](const EmployeeRecord& e) {
                    EXPECT_TRUE(same(e, record(i))) << tmpdir << " record " << i;
                    ++i;
                });
                EXPECT_EQ(i, kRecords) << tmpdir;
            }
        }
        if (was != nullptr) ::setenv("TMPDIR", saved.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
}

// The trace record's blanks are skipped in blocks: every length of text and
// of blanks around the block sizes trims to the text.
TEST(TraceText, TrimsTheRecordsBlanksWhateverTheirLength) {
    for (const std::size_t text : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 65u, 130u, 1500u}) {
        for (const std::size_t blanks : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 1437u}) {
            std::string line(text, 'x');
            if (text > 2) line[text / 2] = ' ';  // a blank inside stays
            const std::string record = line + std::string(blanks, ' ');
            EXPECT_EQ(traceText(record), line) << text << " + " << blanks;
        }
    }
    EXPECT_EQ(traceText(std::string(1500, ' ')), "");
}

TEST(ListingColumns, NumbersOfTheListing) {
    const std::vector<std::string> columns =
        listingColumns("E1|N| 1.50|   3,690,000.00|      |-1,234|12x|");
    EXPECT_EQ(columns.size(), 7u);
    EXPECT_EQ(listingAmount(columns, 2), 1.5);
    EXPECT_EQ(listingAmount(columns, 3), 3690000.0);
    EXPECT_FALSE(listingAmount(columns, 4));  // blank
    EXPECT_EQ(listingAmount(columns, 5), -1234.0);
    EXPECT_FALSE(listingAmount(columns, 6));  // not a number
    EXPECT_FALSE(listingAmount(columns, 7));  // cut off
    EXPECT_EQ(listingColumns("no bar").size(), 0u);
}

}  // namespace
}  // namespace kolt3::host
