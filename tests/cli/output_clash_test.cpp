/*
 * Checks that a command refuses to write a file over its own database, over another of its
 * outputs, or over the files of a recorded run. The first tests work on names alone: whether two
 * spellings reach one file, which pair of a list is reported, and which files a database or a set
 * of run options stands for. The later ones run whole commands in a workspace and compare the exit
 * code, the exact message and the bytes on disk. Those messages are built on the same pairs, so a
 * change in how names are compared or listed shows in both halves.
 */
#include "cli/output_clash.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/errors.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A folder with a file, a link to it, a link to a link, a dangling link and
// a subfolder; the test runs inside it, so relative names are short.
class ClashFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern must be a writable string that
        // ends in them, and afterwards it holds the new folder's name.
        std::string pattern = (fs::temp_directory_path() / "kolt3_clash_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The current folder belongs to the whole process, so it is kept here for TearDown to
        // restore; otherwise later tests would resolve their relative names in the wrong place.
        previous = fs::current_path();
        fs::current_path(dir);
        writeFile("c.db", "SQLite");
        fs::create_directory("sub");
        fs::create_symlink("c.db", "link.db");
        // Two hops, with a parent step on the way: link2.db leads to sub/../link.db, that is
        // link.db, which leads to c.db.
        fs::create_symlink("sub/../link.db", "link2.db");
        // The target is never created. It stands for an output that doesn't exist yet but would be
        // created through the link.
        fs::create_symlink("sub/new.pdf", "dangling.pdf");
        fs::create_symlink("sub", "sublink");
    }
    void TearDown() override {
        // Leave the folder before deleting it, or the process would be left standing in a folder
        // that no longer exists.
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    fs::path dir, previous;
};

TEST_F(ClashFolder, NamesOfOneFileHaveOneIdentity) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    // Only equality is checked, not the form an identity takes. The pairs include names with no
    // file behind them, such as c.db-wal, so an identity can't rest on an existing file's inode
    // alone. Letter case counts: C.DB is not c.db.
    const Case cases[] = {
        {"c.db", "c.db", true},
        {"c.db", "./c.db", true},
        {"c.db", "sub/../c.db", true},
        {"c.db", "sub//../c.db", true},
        {"c.db", "link.db", true},
        {"c.db", "link2.db", true},
        {"c.db", (dir / "c.db").string(), true},
        {"sub/new.pdf", "dangling.pdf", true},  // not there yet, reached through a link
        {"sub/new.pdf", "sublink/new.pdf", true},
        {"sub/new.pdf", "./sub/./new.pdf", true},
        {"c.db-wal", "./c.db-wal", true},
        {"c.db-wal", "sublink/../c.db-wal", true},  // the link's folder's parent: the real one
        {"c.db", "c.db-wal", false},
        {"c.db", "C.DB", false},
        {"sub/new.pdf", "new.pdf", false},
        {"c.db", "sub", false},
        {"missing/a", "missing/./a",
         true},  // a folder that is not there: compared as spelled, made absolute
        {"missing/a", "missing/b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identityOf(c.a) == identityOf(c.b), c.same) << c.a << " / " << c.b;
    }
}

// The order of the list decides the roles: with sub/x before sublink/x, the later sublink/x is
// reported as the output and the earlier sub/x as the other. Paths come back as they were given,
// not resolved, so a message can quote what the user typed.
TEST_F(ClashFolder, TheFirstOutputThatIsAKeptFileOrAnEarlierOutputIsTheClash) {
    const NamedFile db{"--db", "la base de datos", "c.db"};
    const NamedFile wal{"--db", "el registro WAL de la base de datos", "c.db-wal"};
    struct Case {
        std::vector<NamedFile> outputs;
        std::optional<std::pair<std::string, std::string>> clash;  // the output's path, the other's
    };
    const Case cases[] = {
        {{{"--tmpfile", "el PDF", "out.pdf"}, {"--trace", "la traza", "out.trace"}}, std::nullopt},
        {{{"--tmpfile", "el PDF", "link.db"}}, std::pair{"link.db", "c.db"}},
        {{{"--trace", "la traza", "./c.db-wal"}}, std::pair{"./c.db-wal", "c.db-wal"}},
        {{{"--tmpfile", "el PDF", "sub/x"}, {"--trace", "la traza", "sublink/x"}},
         std::pair{"sublink/x", "sub/x"}},
        {{{"--tmpfile", "el PDF", "dangling.pdf"}, {"--trace", "la traza", "sub/new.pdf"}},
         std::pair{"sub/new.pdf", "dangling.pdf"}},
    };
    for (const Case& c : cases) {
        const auto found = findClash(c.outputs, {db, wal});
        // Fatal on purpose: past this line both optionals are filled or both are empty, so the one
        // check on found also covers reading c.clash.
        ASSERT_EQ(found.has_value(), c.clash.has_value()) << c.outputs.front().path;
        if (!found) continue;
        EXPECT_EQ(found->output.path, c.clash->first);
        EXPECT_EQ(found->other.path, c.clash->second);
    }
}

TEST_F(ClashFolder, TheDatabaseKeepsItsFileAndItsCompanionsUnderEitherName) {
    std::set<std::string> names;
    for (const NamedFile& f : databaseFiles("link.db")) names.insert(f.path);
    // The temporary folder may itself be reached through a link, so dir can differ from the
    // resolved path; canonical gives the spelling expected for the real file.
    const std::string real = (fs::canonical(dir) / "c.db").string();
    // Eight names: the link and the file it leads to, each alone and with the -journal, -wal and
    // -shm suffixes that SQLite uses.
    EXPECT_EQ(names,
              (std::set<std::string>{"link.db", "link.db-journal", "link.db-wal", "link.db-shm",
                                     real, real + "-journal", real + "-wal", real + "-shm"}));
    // A server's address names no local file, so there is nothing an output could overwrite.
    EXPECT_TRUE(databaseFiles("postgresql://kolt3@127.0.0.1:5432/nomina").empty());
}

// What each destination writes, as the run's options name it.
TEST(RunOutputs, EachDestinationNamesTheFilesItWrites) {
    struct Case {
        std::optional<std::string> destination;
        bool web;
        // A sample, not the full set: for MetaFile only the first and last page images, b001 and
        // b999, stand for the numbered range.
        std::set<std::string> sample;  // some of the names it must hold
        std::set<std::string> absent;  // names it must not hold
    };
    const Case cases[] = {
        {std::nullopt, true, {"out/KOLT3ANA.txt", "t.trace"}, {"out/b.syt", "out/b"}},
        {"Archivo",
         false,
         {"out/b.syt", "out/b.pdf", "out/KOLT3ANA.portapapeles.txt", "t.trace"},
         {"out/b.wsy"}},
        {"MetaFile",
         false,
         {"out/b.wsy", "out/b001.wmf", "out/b999.wmf", "out/b.pdf"},
         {"out/b.syt", "out/b"}},
        {"Disco", false, {"out/b", "t.trace"}, {"out/b.pdf", "out/b.syt"}},
        {"Pantalla",
         false,
         {"out/b.pdf", "out/KOLT3ANA.portapapeles.txt"},
         {"out/b", "out/b.syt", "out/b.wsy"}},
        // The dialog will ask: whatever it may choose.
        {std::nullopt, false, {"out/b", "out/b.syt", "out/b.wsy", "out/b042.wmf", "out/b.pdf"}, {}},
    };
    for (const Case& c : cases) {
        RunOptions o;
        o.web = c.web;
        o.destination = c.destination;
        // The expected names derive from these values: tmpfile out/b gives out/b.syt or
        // out/b042.wmf, while pathbase out and user ANA give out/KOLT3ANA.txt. The trace's path is
        // passed separately and is expected back unchanged.
        o.tmpfile = "out/b";
        o.pathbase = "out";
        o.user = "ANA";
        std::set<std::string> names;
        for (const NamedFile& f : runOutputs(o, "t.trace")) names.insert(f.path);
        for (const std::string& name : c.sample)
            EXPECT_EQ(names.count(name), 1u) << c.destination.value_or("-") << " " << name;
        for (const std::string& name : c.absent)
            EXPECT_EQ(names.count(name), 0u) << c.destination.value_or("-") << " " << name;
    }
}

// ---- the command -----------------------------------------------------------

void goldenCompany(const Workspace& w, const std::string& name) {
    // A fatal failure here returns from this helper only; the calling test goes on to its next
    // line.
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, name));
    applySqlFile(w.path(name), goldenDir() / "01-first-run" / "input.sql");
}

// No destination and no --web here: each case adds its own. User ANA and pathbase "." fix the
// default names, such as ./KOLT3ANA.trace, that the cases collide with.
const std::vector<std::string> kRun{"run",    "--db",       "c.db", "--concept",  "RF01",
                                    "--from", "2025-07-01", "--to", "2026-06-30", "--user",
                                    "ANA",    "--pathbase", ".",    "--quiet"};

std::vector<std::string> with(std::vector<std::string> args,
                              const std::vector<std::string>& extra) {
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Each would write over the database (or its journal) or over another
// output of the same run; none changes anything.
TEST(RunOutputs, AnOutputThatIsTheDatabaseOrAnotherOutputIsRefusedBeforeAnythingChanges) {
    struct Case {
        std::vector<std::string> extra;
        std::string message;
    };
    // The wording depends on spelling: equal paths give "es también", different spellings of one
    // file give "son el mismo archivo" with both names. The option blamed is that of the later
    // output, even if it was left to its default, as with --trace in the last case. With Archivo,
    // a tmpfile of c.db-wal is no clash in itself, because what gets written is c.db-wal.syt and
    // the like.
    const Case cases[] = {
        {{"--destination", "Disco", "--tmpfile", "c.db", "--print"},
         "--tmpfile: el PDF 'c.db' es también la base de datos (--db)"},
        {{"--destination", "Disco", "--tmpfile", "./sub/../c.db", "--print"},
         "--tmpfile: el PDF './sub/../c.db' y la base de datos 'c.db' son el mismo archivo"},
        {{"--destination", "Disco", "--tmpfile", "link.db", "--print"},
         "--tmpfile: el PDF 'link.db' y la base de datos 'c.db' son el mismo archivo"},
        {{"--web", "--trace", "c.db"},
         "--trace: la traza 'c.db' es también la base de datos (--db)"},
        {{"--web", "--trace", "c.db-journal"},
         "--trace: la traza 'c.db-journal' es también el diario de la base de datos (--db)"},
        {{"--web", "--trace", "./KOLT3ANA.txt"},
         "--trace: la traza './KOLT3ANA.txt' es también el listado (--pathbase)"},
        {{"--destination", "Archivo", "--tmpfile", "c.db-wal", "--trace", "c.db-wal.syt"},
         "--trace: la traza 'c.db-wal.syt' es también el archivo de texto (--tmpfile)"},
        {{"--destination", "MetaFile", "--tmpfile", "c", "--trace", "sub/../c007.wmf"},
         "--trace: la traza 'sub/../c007.wmf' y la imagen de página 'c007.wmf' son el mismo "
         "archivo"},
        {{"--destination", "Disco", "--tmpfile", "KOLT3ANA.trace"},
         "--trace: la traza './KOLT3ANA.trace' y el PDF 'KOLT3ANA.trace' son el mismo archivo"},
    };
    Workspace w;
    goldenCompany(w, "c.db");
    fs::create_directory(w.path("sub"));
    fs::create_symlink("c.db", w.path("link.db"));
    writeFile(w.path("c.db-journal"), "");  // as a crashed writer leaves it
    // Taken once, after all the setup: the cases share one workspace, and each refused run must
    // leave it as it found it.
    const std::string db = readFile(w.path("c.db"));
    const std::set<std::string> files = w.files();
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.extra) shown += " " + a;
        SCOPED_TRACE(shown);
        const Outcome o = w.run(with(kRun, c.extra));
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_EQ(o.err, "kolt3: " + c.message + "; no se calculó nada\n");
        // Compares the set of files, so a trace or listing created before the refusal would show
        // up here; the database's content is compared separately.
        EXPECT_EQ(w.files(), files);
        EXPECT_EQ(readFile(w.path("c.db")), db);
    }
}

// No option spells out the listing's name: it is made from the pathbase and the user, so here the
// database is given that name instead. The message therefore points at --pathbase.
TEST(RunOutputs, AWebListingNamedLikeTheDatabaseIsRefused) {
    Workspace w;
    goldenCompany(w, "KOLT3ANA.txt");
    const std::string db = readFile(w.path("KOLT3ANA.txt"));
    const Outcome o =
        w.run({"run", "--db", "KOLT3ANA.txt", "--concept", "RF01", "--from", "2025-07-01", "--to",
               "2026-06-30", "--web", "--user", "ANA", "--pathbase", ".", "--quiet"});
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_EQ(o.err, "kolt3: --pathbase: el listado './KOLT3ANA.txt' y la base de datos "
                     "'KOLT3ANA.txt' son el mismo "
                     "archivo; no se calculó nada\n");
    EXPECT_EQ(readFile(w.path("KOLT3ANA.txt")), db);
}

TEST(ViewOutput, APageOverTheDatabaseOrTheRunsOwnFilesIsRefused) {
    Workspace w;
    goldenCompany(w, "c.db");
    // The run must succeed first: it creates the listing and the trace and records them in the
    // history, which is where view learns of files its own command line doesn't mention.
    ASSERT_EQ(w.run(with(kRun, {"--web", "--trace", "run.trace"})).exitCode, 0);
    struct Case {
        std::string out;
        std::string message;
    };
    const Case cases[] = {
        {"c.db", "--out: la página 'c.db' es también la base de datos (--db)"},
        {"./c.db-wal", "--out: la página './c.db-wal' y el registro WAL de la base de datos "
                       "'c.db-wal' son el mismo "
                       "archivo"},
        // The history holds them as absolute names.
        {"run.trace", "--out: la página 'run.trace' y la traza de la corrida '" +
                          w.path("run.trace").string() + "' son el mismo archivo"},
        {"./KOLT3ANA.txt", "--out: la página './KOLT3ANA.txt' y el listado de la corrida '" +
                               w.path("KOLT3ANA.txt").string() + "' son el mismo archivo"},
    };
    // Read after the run, which itself writes to the database, so that any later difference comes
    // from view.
    const std::string db = readFile(w.path("c.db"));
    const std::string trace = readFile(w.path("run.trace"));
    const std::string listing = readFile(w.path("KOLT3ANA.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const Outcome o = w.run({"view", "--db", "c.db", "--out", c.out});
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_EQ(o.err, "kolt3: " + c.message + "; no se escribió la página\n");
    }
    EXPECT_EQ(readFile(w.path("c.db")), db);
    EXPECT_EQ(readFile(w.path("run.trace")), trace);
    EXPECT_EQ(readFile(w.path("KOLT3ANA.txt")), listing);
    // The same command with an unrelated name works, so the refusals above come from the chosen
    // name and not from the database or the recorded run.
    const Outcome o = w.run({"view", "--db", "c.db", "--out", "pagina.html"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
}

}  // namespace
}  // namespace kolt3::cli
