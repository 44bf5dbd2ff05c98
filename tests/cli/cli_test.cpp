// The kolt3 command as a user runs it: the built binary in a temporary
// folder, stdin not a terminal, its exit code, messages and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// The odd blank in "BASE " and the closing bar belong to the text. A run over an empty company
// must leave a file equal to this string plus CR LF, byte for byte, so tidying a label here breaks
// that comparison.
const char* const kHeader = "EMPLEADO|NOMBRE|PTO ANTERIOR|PTO ACTUAL|PORC ANTERIOR|PORC "
                            "ACTUAL|BASE TOTAL DEV|OTROS ING SAL|"
                            "TOTAL PENS Y AFC|DED. VIVIENDA|DED. SALUD|DED. DEPEND|BASE "
                            "SALUD|RENTA EXCENTAS|BASE |SAL EXCENTO|"
                            "BASE GRAVABLE|BASE MES|BASE UVT|FCHA ANTIGUEDAD|DIV DEV|";
// What a run selects when no --filter is given. The trace must repeat it word for word on two
// lines, after FILTRADO and after the note that nothing was calculated, so blanks and quotes
// count.
const char* const kSelection = "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0'";
// The leading blank is part of the line, since traces are compared as whole lines. The text speaks
// of dates, yet a run that lacks only the UVT value is expected to end with it too.
const char* const kDatesMessage =
    " PRAX : Fechas para el recalculo MAL DEFINIDAS, ATENCION proceso no continuado";

// Matches a whole line, not a part of one: a warning with text added before or after it counts as
// absent.
bool hasLine(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::string joined(const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& l : all) text += "  [" + l + "]\n";
    return text;
}

// `kolt3 init` followed by direct rows: the concept RF01 and the UVT
// values of the given years (30000 each).
void newRunDatabase(const Workspace& w, const std::string& name,
                    const std::vector<std::string>& uvtYears) {
    // A fatal failure here leaves this helper, not the test that called it. The macro returns
    // without a value, so the helper has to be void.
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, name));
    Db db(w.path(name));
    // Without this row the run and params commands stop with exit 3, naming RF01 and CPT.
    db.exec("INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES ('RF01', 'RETENCION SEMESTRAL')");
    for (const std::string& year : uvtYears) {
        db.exec("INSERT INTO VALOR_LEGAL (CLAVE, ANO, VALOR) VALUES ('UVT', '" + year +
                "', 30000)");
    }
}

// The golden company (four employees, three listed): the input of the
// first golden case.
void goldenCompany(const Workspace& w, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, name));
    applySqlFile(w.path(name), goldenDir() / "01-first-run" / "input.sql");
}

// Arguments of an unattended run over July 2025 to June 2026. User ANA and path base "." fix the
// output names the tests look for, KOLT3ANA.txt and KOLT3ANA.trace in the workspace folder. Extra
// options go at the end, so a test can add --filter or --year without repeating the rest.
std::vector<std::string> webRun(const std::string& db, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"run",    "--db",       db,           "--concept",  "RF01",
                                  "--from", "2025-07-01", "--to",       "2026-06-30", "--web",
                                  "--user", "ANA",        "--pathbase", "."};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// ---- usage errors --------------------------------------------------------

TEST(UsageErrors, ExitTwoNamingTheOptionAndTouchNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string named;  // what the message must name
    };
    const std::string db = "company.db";
    // The first two dates do not exist: month 13 and 30 February. The third exists but lies after
    // --to, and the message must put that on --from. The user name becomes part of the output file
    // names, as in KOLT3ANA.txt, so path parts, a blank and 21 letters are refused. The last two
    // rows lack --concept and use an unknown command, which the message repeats.
    const Case cases[] = {
        {{"run", "--db", db, "--concept", "RF01", "--from", "2026-13-01", "--to", "2026-06-30",
          "--web"},
         "--from"},
        {{"run", "--db", db, "--concept", "RF01", "--from", "2026-02-30", "--to", "2026-06-30",
          "--web"},
         "--from"},
        {{"run", "--db", db, "--concept", "RF01", "--from", "2026-07-01", "--to", "2026-06-30",
          "--web"},
         "--from"},
        {{"run", "--db", db, "--concept", "RF01", "--from", "2026-01-01", "--to", "30/06/2026",
          "--web"},
         "--to"},
        {{"run", "--db", db, "--concept", "RF01", "--destination", "Impresora"}, "--destination"},
        {{"run", "--db", db, "--concept", "RF01", "--web", "--user", "../x"}, "--user"},
        {{"run", "--db", db, "--concept", "RF01", "--web", "--user", "a b"}, "--user"},
        {{"run", "--db", db, "--concept", "RF01", "--web", "--user", std::string(21, 'A')},
         "--user"},
        {{"run", "--db", db, "--concept", "RF01", "--web", "--user", ".."}, "--user"},
        {{"run", "--db", db, "--concept", "RF01", "--web", "--pathbase", "no_such_folder"},
         "--pathbase"},
        {{"run", "--db", db, "--concept", "RF01", "--web", "--year", "26"}, "--year"},
        {{"run", "--db", db, "--web"}, "--concept"},
        {{"frobnicate", "--db", db}, "frobnicate"},
    };
    // One workspace serves all cases: a refused command may change nothing, so the rows and file
    // names taken here hold for the whole loop.
    Workspace w;
    goldenCompany(w, db);
    const std::vector<std::string> before = Db(w.path(db)).dump();
    const std::set<std::string> files = w.files();
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += " " + a;
        const Outcome o = w.run(c.args);
        EXPECT_EQ(o.exitCode, 2) << "kolt3" << shown << "\n" << o.err;
        EXPECT_NE(o.err.find(c.named), std::string::npos)
            << "kolt3" << shown << ": message should name " << c.named << ", got: " << o.err;
        EXPECT_EQ(w.files(), files) << "kolt3" << shown << " wrote a file";
    }
    EXPECT_EQ(Db(w.path(db)).dump(), before);
}

// ---- database errors -----------------------------------------------------

TEST(DatabaseErrors, ExitThreeNamingTheFileAndWhatIsMissing) {
    struct Case {
        std::string what;
        std::function<void(const Workspace&, const std::string&)> prepare;
        std::vector<std::string> named;  // besides the file name
    };
    const Case cases[] = {
        {"a file that does not exist", [](const Workspace&, const std::string&) {}, {}},
        {"a file that is not SQLite",
         [](const Workspace& w, const std::string& f) {
             writeFile(w.path(f), "EMPLEADO;NOMBRE\n1;ANA\n");
         },
         {}},
        {"a database without table AUSENCIA",
         [](const Workspace& w, const std::string& f) {
             // A complete database is made first and then loses one thing, so that the missing
             // table is the sole reason for the failure.
             newRunDatabase(w, f, {"2026"});
             Db(w.path(f)).exec("DROP TABLE AUSENCIA");
         },
         {"AUSENCIA"}},
        {"a database without column EMP.PORC_RET",
         [](const Workspace& w, const std::string& f) {
             newRunDatabase(w, f, {"2026"});
             Db(w.path(f)).exec("ALTER TABLE EMP DROP COLUMN PORC_RET");
         },
         {"EMP.PORC_RET"}},
        {"a database without the concept",
         [](const Workspace& w, const std::string& f) {
             newRunDatabase(w, f, {"2026"});
             Db(w.path(f)).exec("DELETE FROM CPT");
         },
         {"RF01", "CPT"}},
    };
    // One command that calculates, one that lists and one that stores: the fault must be found
    // alike by all three, with the same exit code and the file name in the message.
    const std::vector<std::vector<std::string>> commands = {
        webRun("fault.db"),
        {"params", "list", "--db", "fault.db", "--concept", "RF01"},
        {"params", "set", "--db", "fault.db", "--concept", "RF01", "RetDebug", "1"},
    };
    for (const Case& c : cases) {
        for (const auto& command : commands) {
            // Five faults times three commands make 15 runs, each in a workspace of its own, so
            // nothing left by one command can affect the next.
            Workspace w;
            c.prepare(w, "fault.db");
            // The first case has no file to read. Its check is the set of file names: opening a
            // missing SQLite file for writing can create it, and a new fault.db would show there.
            const bool existed = fs::exists(w.path("fault.db"));
            const std::string content = existed ? readOutput(w.path("fault.db")) : "";
            const std::set<std::string> files = w.files();
            const Outcome o = w.run(command);
            const std::string where = c.what + ", kolt3 " + command[0] + " " + command[1];
            EXPECT_EQ(o.exitCode, 3) << where << "\n" << o.err;
            EXPECT_NE(o.err.find("fault.db"), std::string::npos)
                << where << ": should name the file: " << o.err;
            for (const std::string& n : c.named) {
                EXPECT_NE(o.err.find(n), std::string::npos)
                    << where << ": should name " << n << ": " << o.err;
            }
            // Nothing made: no database, no trace, no listing.
            EXPECT_EQ(w.files(), files) << where;
            // Bytes, not rows, are compared here, because the text file that is not SQLite has no
            // rows to read.
            if (existed) {
                EXPECT_EQ(readOutput(w.path("fault.db")), content) << where;
            }
        }
    }
}

// ---- init and demo -------------------------------------------------------

// `kolt3 COMMAND FILE` on a database that already holds data: exit 2
// naming the file, and the file left as it was.
void expectRefusedAndUnchanged(const Workspace& w, const std::string& command,
                               const std::string& file) {
    // The whole file is compared as bytes, which also catches a rewrite that leaves the rows
    // equal.
    const std::string before = readOutput(w.path(file));
    const Outcome refused = w.run({command, file});
    EXPECT_EQ(refused.exitCode, 2) << "kolt3 " << command << "\n" << refused.err;
    EXPECT_NE(refused.err.find(file), std::string::npos) << refused.err;
    EXPECT_EQ(readOutput(w.path(file)), before) << "kolt3 " << command << " changed " << file;
}

TEST(InitCommand, MakesTheSchemaAndRefusesADatabaseWithData) {
    Workspace w;
    const Outcome made = w.run({"init", "new.db"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    Db db(w.path("new.db"));
    // Kept in alphabetical order, since the query sorts by name and the two lists are compared
    // element by element.
    const std::vector<std::string> tables = {"AGRUPACION",  "AUSENCIA",    "CPT",
                                             "CPT_PARAM",   "EMP",         "EMV",
                                             "NOMINA_HIST", "PRF",         "TABLA_RET",
                                             "TNM",         "VALOR_LEGAL", "VARIABLE_TRAB",
                                             "VSY"};
    EXPECT_EQ(db.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), tables);
    // cid is the column's position, so this pins the order of the columns too, on which the dumped
    // EMP rows in the test of database writes rely.
    EXPECT_EQ(db.rows("SELECT name FROM pragma_table_info('EMP') ORDER BY cid"),
              (std::vector<std::string>{"EMPLEADO", "APELLIDOS", "NOMBRES", "F_ANTIGUEDAD",
                                        "TIPO_NOMINA", "ID_ALTERNO", "REL_LABORAL", "PROCEDIMTO",
                                        "PORC_RET", "FACT_PREST", "DATO_EMV", "ESTADO",
                                        "IND_P_LIQ"}));
    for (const std::string& t : tables)
        EXPECT_EQ(db.rows("SELECT COUNT(*) FROM " + t)[0], "0") << t;

    // One row in TNM is enough to make init refuse; EMP is still empty at this point.
    db.exec("INSERT INTO TNM (TIPO_NOMINA, NOMBRE) VALUES ('MENS', 'MENSUAL')");
    expectRefusedAndUnchanged(w, "init", "new.db");
}

TEST(DemoCommand, RefusesAnExistingCompany) {
    Workspace w;
    const Outcome made = w.run({"demo", "demo.db"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(Db(w.path("demo.db")).rows("SELECT COUNT(*) FROM EMP")[0], "240");
    expectRefusedAndUnchanged(w, "demo", "demo.db");
}

// --employees sizes the company; a size out of range is a usage error that
// names the option and makes no file.
TEST(DemoCommand, EmployeesSizeTheCompany) {
    struct Case {
        std::string employees;
        int exitCode;
        std::string count;  // of EMP rows; "" when no file is made
        std::string said;   // the summary's count
    };
    const Case cases[] = {
        {"1", 0, "1", "1 empleado,"},
        {"37", 0, "37", "37 empleados,"},
        {"600", 0, "600", "600 empleados,"},
        {"0", 2, "", ""},
        {"-5", 2, "", ""},
        {"1000001", 2, "", ""},
    };
    for (const Case& c : cases) {
        Workspace w;
        const Outcome o = w.run({"demo", "d.db", "--employees", c.employees});
        EXPECT_EQ(o.exitCode, c.exitCode) << c.employees << "\n" << o.err;
        // A refused size ends here: with no file made, there is neither a summary nor a table to
        // count.
        if (c.exitCode != 0) {
            EXPECT_NE(o.err.find("--employees"), std::string::npos) << o.err;
            EXPECT_EQ(w.files().count("d.db"), 0u) << c.employees;
            continue;
        }
        // The ": " in front and the comma in the expected text close off the number and the word,
        // so "37 empleados," is not found inside "137 empleados,", nor "1 empleado," in a plural.
        EXPECT_NE(o.out.find(": " + c.said), std::string::npos) << o.out;
        EXPECT_EQ(Db(w.path("d.db")).rows("SELECT COUNT(*) FROM EMP")[0], c.count);
    }
}

// ---- params --------------------------------------------------------------

TEST(ParamsCommand, SetStoresDatesOfDateParametersAsDayNumbers) {
    struct Case {
        std::string name;
        std::string value;
        int exitCode;
        std::string stored;  // "(none)": no row
    };
    // 2026-01-01 becomes 82185 and 2026-06-30, 180 days later, 82365. A plain number such as 82001
    // is taken as a day number already and kept. Another notation, a word or 30 February is
    // refused and leaves no row.
    const Case cases[] = {
        {"RetFechaCorte", "2026-01-01", 0, "82185"},
        {"PrfFechaCorteE", "2026-06-30", 0, "82365"},
        {"Prf:Fechaini", "82001", 0, "82001"},
        {"RetFechaCorte", "31/12/2026", 2, "(none)"},
        {"Prf:Fechafin", "mañana", 2, "(none)"},
        {"Prf:Fechafin", "2026-02-30", 2, "(none)"},
        // Not a date parameter: stored as given.
        {"RetSemBas", "2026-01-01", 0, "2026-01-01"},
    };
    for (const Case& c : cases) {
        Workspace w;
        // RetFechaCorte occurs twice, first accepted and then refused; a new database per case
        // keeps the first value from being found for the second.
        newRunDatabase(w, "p.db", {"2026"});
        const Outcome o =
            w.run({"params", "set", "--db", "p.db", "--concept", "RF01", c.name, c.value});
        EXPECT_EQ(o.exitCode, c.exitCode) << c.name << " = " << c.value << "\n" << o.err;
        if (c.exitCode == 2) {
            EXPECT_NE(o.err.find(c.name), std::string::npos) << o.err;
        }
        const auto rows =
            Db(w.path("p.db"))
                .rows("SELECT VALOR FROM CPT_PARAM WHERE PARAMETRO = '" + c.name + "'");
        // A missing row is shown as (none), which keeps it apart from a parameter stored with an
        // empty value.
        EXPECT_EQ(rows.empty() ? "(none)" : rows[0], c.stored) << c.name << " = " << c.value;
    }
}

TEST(ParamsCommand, ListShowsUndefinedParametersAndWhatTheyDoToEveryRun) {
    Workspace w;
    newRunDatabase(w, "p.db", {"2026"});
    // The three warnings are whole lines of the listing and are expected to the letter. The same
    // strings serve twice: present while the parameters are undefined, and two of them absent once
    // they have values.
    const std::string warnDebug = "Aviso: RetDebugEmp sin definir llega como 'No', que no es "
                                  "vacío: cada corrida escribe sus líneas de "
                                  "traza del proceso.";
    const std::string warnUvt = "Aviso: RetVlrUVT sin definir vale 0: todo empleado encuentra un "
                                "divisor en cero y no se calcula.";
    const std::string warnDenom = "Aviso: RetSemDenB sin definir vale 0: todo empleado encuentra "
                                  "un divisor en cero y no se calcula.";
    const std::vector<std::string> list = {"params", "list", "--db", "p.db", "--concept", "RF01"};

    const Outcome bare = w.run(list);
    ASSERT_EQ(bare.exitCode, 0) << bare.err;
    const auto shown = lines(bare.out);
    // The two leading blanks and the one after the name make the match exact, so a parameter whose
    // name merely begins the same is passed over. With no match it returns a text that holds none
    // of the values looked for, and the check fails.
    auto lineOf = [](const std::vector<std::string>& all, const std::string& name) {
        for (const std::string& l : all)
            if (l.starts_with("  " + name + " ")) return l;
        return std::string("(no line for " + name + ")");
    };
    // An undefined parameter is listed with what the calculation receives instead, and that
    // differs by parameter: 'No' here, 'AG' for RetSemBas.
    EXPECT_NE(lineOf(shown, "RetVlrUVT").find("sin definir (llega como 'No')"), std::string::npos)
        << bare.out;
    EXPECT_NE(lineOf(shown, "RetSemBas").find("sin definir (llega como 'AG')"), std::string::npos)
        << bare.out;
    for (const std::string& warning : {warnDebug, warnUvt, warnDenom}) {
        EXPECT_TRUE(hasLine(shown, warning)) << warning << "\n" << bare.out;
    }

    // Defined, the parameters show their values and the warnings go; a
    // divisor defined as 0 still warns.
    for (const auto& [name, value] : {std::pair{"RetDebugEmp", ""},
                                      {"RetSemDenB", "12"},
                                      {"RetVlrUVT", "0"},
                                      {"RetFechaCorte", "2026-01-01"}}) {
        // The rows go in directly, past params set and its conversion of dates, so RetFechaCorte
        // is given its day number 82185 in place of the readable date from the list.
        Db(w.path("p.db"))
            .exec(std::string(
                      "INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES ('RF01', '") +
                  name + "', '" + (std::string(name) == "RetFechaCorte" ? "82185" : value) + "')");
    }
    const Outcome defined = w.run(list);
    ASSERT_EQ(defined.exitCode, 0) << defined.err;
    const auto after = lines(defined.out);
    // RetDebugEmp is now defined with an empty value, and that is enough to end its warning.
    EXPECT_FALSE(hasLine(after, warnDebug)) << defined.out;
    EXPECT_FALSE(hasLine(after, warnDenom)) << defined.out;
    // A stored 0 is as useless a divisor as a missing value, so the warning stays, but without
    // "sin definir".
    EXPECT_TRUE(hasLine(after, "Aviso: RetVlrUVT vale 0: todo empleado encuentra un divisor en "
                               "cero y no se calcula."))
        << defined.out;
    EXPECT_NE(lineOf(after, "RetFechaCorte").find("82185 (2026-01-01)"), std::string::npos)
        << defined.out;
    EXPECT_NE(lineOf(after, "RetSemDenB").find(" 12 "), std::string::npos) << defined.out;
}

TEST(ParamsCommand, GetShowsTheStoredValue) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // A date parameter shows its day number with the date in brackets. Empty and undefined differ:
    // the first prints an empty line, the second says "sin definir". An unknown name gets no
    // "llega como" and still exits 0.
    const Case cases[] = {
        {"RetFechaCorte", "82185 (2026-01-01)"},
        {"retfechacorte",
         "82185 (2026-01-01)"},  // names without regard to case, as the run reads them
        {"RetSemDenB", "12"},
        {"RetDebugEmp", ""},
        {"RetVlrUVT", "sin definir (llega como 'No')"},
        {"RteAgrup_Cpt_Au", "sin definir (llega como 'AG')"},
        {"NoSuchParameter", "sin definir"},
    };
    Workspace w;
    newRunDatabase(w, "p.db", {"2026"});
    Db(w.path("p.db"))
        .exec("INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES ('RF01', 'RetFechaCorte', "
              "'82185'), ('RF01', 'RetSemDenB', '12'), ('RF01', 'RetDebugEmp', '')");
    for (const Case& c : cases) {
        const Outcome o = w.run({"params", "get", "--db", "p.db", "--concept", "RF01", c.name});
        EXPECT_EQ(o.exitCode, 0) << c.name << "\n" << o.err;
        EXPECT_EQ(o.out, c.shown + "\n") << c.name;
    }
}

// ---- runs stopped by their own validation, and an empty company ----------

TEST(WebRun, ValidationAndAnEmptyCompany) {
    // said and to come last and have defaults, so that rows can omit them; a row without to ends
    // its period on 30 June 2026.
    struct Case {
        std::string what;
        std::string from;
        std::vector<std::string> uvtYears;
        std::vector<std::string> extra;
        int exitCode;
        std::vector<std::string> trace;      // after the start line
        std::vector<std::string> said = {};  // on standard error, why it stopped
        std::string to = "2026-06-30";
    };
    const std::string noFrom = "falta la fecha inicial del periodo (--from AAAA-MM-DD)";
    const std::string noUvt =
        "el año 2026 no tiene valor UVT (VALOR_LEGAL, clave UVT; el año es el de --to)";
    // The search for the UVT writes its line ahead of the message on dates, so a run lacking both
    // is expected to show this line first.
    const std::string uvtMissing = "Tabla ESSO ValorUVT No encontrado , para el AÑO SYF:ANO 2026";
    // With nobody to calculate, the run still traces its dates, its selection and a closing note,
    // and exits 0. The RetDebugEmp line appears because the parameter is undefined here and
    // arrives as 'No'.
    const std::vector<std::string> emptyRun = {
        " LOC:F_INI 01.01.2026 LOC:F_FIN 30.06.2026",
        std::string(" FILTRADO ") + kSelection,
        " RetDebugEmp No LOC:F_FIN 30.06.2026 GLO:F_F 30.06.2026",
        std::string("Calculos no realizados - Revise filtrado ") + kSelection,
    };
    // The year of the UVT is that of --to unless --year is given. With --year 2030 the value
    // stored for 2026 does not help, and with --year 2025 the value of 2025 is enough for a period
    // ending in 2026. Without --to and --year there is no year at all, so the trace line ends
    // after SYF:ANO. A run lacking both start date and value names both reasons, joined by "; ".
    const Case cases[] = {
        {"no start date", "", {"2026"}, {}, 1, {kDatesMessage}, {": " + noFrom + "; vea la traza"}},
        {"no UVT for the year",
         "2026-01-01",
         {"2025"},
         {},
         1,
         {uvtMissing, kDatesMessage},
         {": " + noUvt + "; vea"}},
        {"neither",
         "",
         {"2025"},
         {},
         1,
         {uvtMissing, kDatesMessage},
         {": " + noFrom + "; " + noUvt + "; vea"}},
        {"a UVT of 0 is missing",
         "2026-01-01",
         {"zero"},
         {},
         1,
         {uvtMissing, kDatesMessage},
         {noUvt}},
        {"no UVT for --year",
         "2026-01-01",
         {"2026"},
         {"--year", "2030"},
         1,
         {"Tabla ESSO ValorUVT No encontrado , para el AÑO SYF:ANO 2030", kDatesMessage},
         {"el año 2030 no tiene valor UVT (VALOR_LEGAL, clave UVT; el año es el de --year)"}},
        {"no end date",
         "2026-01-01",
         {"2026"},
         {},
         1,
         {"Tabla ESSO ValorUVT No encontrado , para el AÑO SYF:ANO", kDatesMessage},
         {"falta la fecha final del periodo (--to AAAA-MM-DD); falta el año de la corrida (--year, "
          "o el de --to)"},
         ""},
        {"no employees", "2026-01-01", {"2025", "2026"}, {}, 0, emptyRun},
        {"the UVT of --year", "2026-01-01", {"2025"}, {"--year", "2025"}, 0, emptyRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w;
        std::vector<std::string> years = c.uvtYears;
        // "zero" is a marker, not a year: no UVT row is made from it, and a row of value 0 for
        // 2026 goes in afterwards. The program must treat that 0 as a missing value.
        const bool zero = years == std::vector<std::string>{"zero"};
        newRunDatabase(w, "new.db", zero ? std::vector<std::string>{} : years);
        if (zero) Db(w.path("new.db")).exec("INSERT INTO VALOR_LEGAL VALUES ('UVT', '2026', 0)");
        // Built here and not by webRun because --from and --to vary; a date is left out by passing
        // an empty string as the option's value.
        std::vector<std::string> args{"run",    "--db", "new.db",     "--concept", "RF01",
                                      "--from", c.from, "--to",       c.to,        "--web",
                                      "--user", "ANA",  "--pathbase", "."};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome o = w.run(args);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
        for (const std::string& why : c.said)
            EXPECT_NE(o.err.find(why), std::string::npos) << o.err;
        // Where the reasons are known, the message must give them and not the general hint in
        // brackets.
        if (!c.said.empty()) {
            EXPECT_EQ(o.err.find("(fechas o valor UVT)"), std::string::npos) << o.err;
        }
        std::vector<std::string> expected{
            "  iniciando KOLT3                    syf:tmpfile ./KOLT3ANA.txt"};
        expected.insert(expected.end(), c.trace.begin(), c.trace.end());
        // The complete trace is compared, so an added, missing or reordered line fails.
        EXPECT_EQ(lines(readOutput(w.path("KOLT3ANA.trace"))), expected)
            << "trace:\n"
            << joined(lines(readOutput(w.path("KOLT3ANA.trace"))));
        // The text file holds its header line only, CR LF ended.
        EXPECT_EQ(readOutput(w.path("KOLT3ANA.txt")), std::string(kHeader) + "\r\n");
        if (c.exitCode == 1) {
            EXPECT_NE(o.err.find("KOLT3ANA.trace"), std::string::npos) << o.err;
        }
    }
}

// ---- outputs that cannot be written --------------------------------------

TEST(WebRun, ATextFileThatCannotBeWrittenExitsFourAndTheRunStands) {
    Workspace w;
    goldenCompany(w, "company.db");
    // A folder under the name of the listing makes the write fail with EISDIR, which works for
    // root too, whom file permissions would not stop.
    fs::create_directory(w.path("KOLT3ANA.txt"));
    const Outcome o = w.run(webRun("company.db"));
    // Exit 4 tells a finished calculation without its listing from a stopped run, which exits 1.
    EXPECT_EQ(o.exitCode, 4) << o.err;
    EXPECT_NE(o.err.find("KOLT3ANA.txt"), std::string::npos) << o.err;
    // No temporary file left next to it, and the folder in its place kept.
    for (const std::string& name : w.files()) {
        // A temporary file named after the listing, such as KOLT3ANA.txt plus a suffix, would be
        // caught here; the folder itself is let through.
        EXPECT_FALSE(name.starts_with("KOLT3ANA.txt") && name != "KOLT3ANA.txt") << name;
    }
    EXPECT_TRUE(fs::is_directory(w.path("KOLT3ANA.txt")));
    // The trace names the file and the error.
    const auto trace = lines(readOutput(w.path("KOLT3ANA.trace")));
    // Path and error text must stand in the same line. The start line names the path as well,
    // hence its exclusion by "iniciando".
    const bool named = std::any_of(trace.begin(), trace.end(), [](const std::string& l) {
        return l.find("./KOLT3ANA.txt") != std::string::npos &&
               l.find(systemErrorText(EISDIR)) != std::string::npos &&
               l.find("iniciando") == std::string::npos;
    });
    EXPECT_TRUE(named) << joined(trace);
    // The calculation and the employee updates stand.
    EXPECT_EQ(Db(w.path("company.db"))
                  .rows("SELECT PORC_RET, PROCEDIMTO FROM EMP WHERE EMPLEADO = 'E002'"),
              (std::vector<std::string>{"4.79|2"}));
}

TEST(WebRun, ATraceFileThatCannotBeOpenedIsRefusedBeforeTheRun) {
    Workspace w;
    newRunDatabase(w, "new.db", {"2026"});
    fs::create_directory(w.path("trace_folder"));
    const Outcome o = w.run({"run", "--db", "new.db", "--concept", "RF01", "--from", "2026-01-01",
                             "--to", "2026-06-30", "--web", "--user", "ANA", "--pathbase", ".",
                             "--trace", "trace_folder"});
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_NE(o.err.find("trace_folder"), std::string::npos) << o.err;
    EXPECT_TRUE(fs::is_empty(w.path("trace_folder")));
    // The absent listing shows that the run did not begin: even a run stopped by its validation
    // leaves a text file with the header.
    EXPECT_FALSE(fs::exists(w.path("KOLT3ANA.txt")));
}

// ---- the employee filter -------------------------------------------------

TEST(WebRun, AFilterThatIsNotOneReadOnlyQueryIsRefusedAndChangesNothing) {
    // Read as SQL tokens before the run: refused with exit 2, nothing
    // written, not even the trace.
    const char* filters[] = {
        "EMPLEADO = (",
        "1=1; DELETE FROM EMP",
        "1=1; UPDATE EMP SET PORC_RET = 99",
        "EMPLEADO IN (SELECT EMPLEADO FROM EMP) ; DROP TABLE EMV",
    };
    // The first filter leaves a parenthesis open, the other three add a second statement after a
    // semicolon. Each gets a fresh company, so rows and files are compared with its own starting
    // state.
    for (const char* filter : filters) {
        SCOPED_TRACE(filter);
        Workspace w;
        goldenCompany(w, "company.db");
        const std::vector<std::string> before = Db(w.path("company.db")).dump();
        const std::set<std::string> files = w.files();
        const Outcome o = w.run(webRun("company.db", {"--filter", filter}));
        EXPECT_EQ(o.exitCode, 2) << o.err;
        // rfind from position 0 tests for a prefix: the message has to begin with the program and
        // the option.
        EXPECT_EQ(o.err.rfind("kolt3: --filter: el filtro ", 0), 0u) << o.err;
        EXPECT_EQ(w.files(), files);
        EXPECT_EQ(Db(w.path("company.db")).dump(), before);
    }
}

TEST(WebRun, AFilterNarrowsTheSelection) {
    Workspace w;
    goldenCompany(w, "company.db");
    const Outcome o = w.run(webRun("company.db", {"--filter", "EMP.EMPLEADO = 'E003'"}));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const auto listing = lines(readOutput(w.path("KOLT3ANA.txt")));
    // The header and one employee. The check has to be fatal, since the next line reads
    // listing[1].
    ASSERT_EQ(listing.size(), 2u) << joined(listing);
    EXPECT_TRUE(listing[1].starts_with("E003|LOPEZ MARIA|1|2|")) << listing[1];
    // E002 and E004 have PROCEDIMTO 2 before the run, so their presence here does not mean they
    // were calculated; E003 is the one that moves from 1 to 2.
    EXPECT_EQ(Db(w.path("company.db"))
                  .rows("SELECT EMPLEADO FROM EMP WHERE PROCEDIMTO = '2' ORDER BY 1"),
              (std::vector<std::string>{"E002", "E003", "E004"}));
    // EMV settles it: an unfiltered run adds a row for E002 as well, so E003 alone shows that the
    // filter held.
    EXPECT_EQ(Db(w.path("company.db")).rows("SELECT EMPLEADO FROM EMV"),
              (std::vector<std::string>{"E003"}));
}

// ---- the database writes of a run ----------------------------------------

TEST(Run, WritesOfAStoppedRunAreNotKeptAndThoseOfACompletedRunAre) {
    struct Case {
        std::string what;
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> removed;  // rows of the dump before the run that are gone
        std::vector<std::string> added;    // rows of the dump after the run that are new
    };
    // Columns of EMP in schema order; see tests/cli/golden for the values.
    const Case cases[] = {
        {"stopped: no start date",
         {"run", "--db", "company.db", "--concept", "RF01", "--from", "", "--to", "2026-06-30",
          "--web", "--user", "ANA", "--pathbase", "."},
         1,
         {},
         {}},
        {"stopped: no UVT for --year 2024", webRun("company.db", {"--year", "2024"}), 1, {}, {}},
        {"completed",
         webRun("company.db"),
         0,
         {"EMP|E002|MUÑOZ DÍAZ|ANA|2015-03-10|MENS|C002|1|2|8.5|0.0|R002||1",
          "EMP|E003|LOPEZ|MARIA|2010-01-01|MENS|C003|1|1|1.5|0.0|R003||1"},
         {"EMP|E002|MUÑOZ DÍAZ|ANA|2015-03-10|MENS|C002|1|2|4.79|0.0|R002||1",
          "EMP|E003|LOPEZ|MARIA|2010-01-01|MENS|C003|1|2|4.33|0.0|R003||1",
          "EMV|E002|SALUD_OBLIGATORIA|320000|R002", "EMV|E003|SALUD_OBLIGATORIA|240000|R003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w;
        goldenCompany(w, "company.db");
        const std::vector<std::string> before = Db(w.path("company.db")).dump();
        const Outcome o = w.run(c.args);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
        const std::vector<std::string> after = Db(w.path("company.db")).dump();
        std::vector<std::string> removed, added;
        // set_difference requires both dumps in ascending order. A changed row counts twice, its
        // old form in removed and its new one in added: E003 goes from PROCEDIMTO 1 and PORC_RET
        // 1.5 to 2 and 4.33. A stopped run must leave both lists empty.
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                            std::back_inserter(removed));
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::back_inserter(added));
        EXPECT_EQ(removed, c.removed) << joined(removed);
        EXPECT_EQ(added, c.added) << joined(added);
        // Committed or rolled back: no journal left behind.
        EXPECT_FALSE(fs::exists(w.path("company.db-journal")));
        EXPECT_FALSE(fs::exists(w.path("company.db-wal")));
    }
}

TEST(Run, ACancelledDeviceDialogCalculatesAndWritesNothing) {
    Workspace w;
    goldenCompany(w, "company.db");
    const std::vector<std::string> before = Db(w.path("company.db")).dump();
    // Interactive (no --web) without --destination, and no terminal to ask.
    const Outcome o =
        w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
               "2026-06-30", "--user", "ANA", "--tmpfile", "listado"});
    // A cancelled dialog is a normal end, not an error, hence exit 0; the message on standard
    // output is what tells it from a completed run.
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("cancelada"), std::string::npos) << o.out;
    EXPECT_EQ(Db(w.path("company.db")).dump(), before);
    for (const std::string& name : w.files()) {
        EXPECT_TRUE(name == "company.db" || name == "KOLT3ANA.trace") << name;
    }
    // The trace may or may not exist after a cancelled run. If it does, it must be empty, without
    // even the start line that a run writes first.
    if (fs::exists(w.path("KOLT3ANA.trace"))) {
        EXPECT_EQ(fs::file_size(w.path("KOLT3ANA.trace")), 0u)
            << readOutput(w.path("KOLT3ANA.trace"));
    }
}

}  // namespace
}  // namespace kolt3::cli
