// The option parser's help and errors as the user reads them: in Spanish
// on every subcommand, naming the option, and for a mistyped option or
// subcommand the one that was meant.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/spanish_formatter.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;

// Words of the parser's own English texts. The command's names (run, list,
// view...) and its options are the tool's own and are left out before the
// words are looked at.
const std::set<std::string> kEnglish = {
    "usage",       "options",   "option",   "positionals", "subcommand", "subcommands", "print",
    "help",        "message",   "exit",     "text",        "required",   "excludes",    "needs",
    "the",         "following", "argument", "arguments",   "were",       "was",         "not",
    "expected",    "could",     "convert",  "is",          "least",      "exactly",     "got",
    "received",    "missing",   "too",      "many",        "inputs",     "flag",        "should",
    "true",        "false",     "number",   "value",       "values",     "allowed",     "with",
    "information", "more",      "requires", "file",        "name",       "int",         "float",
    "uint",        "env",       "and",      "or",          "of",         "this",        "failed",
    "check",       "to",        "at",       "for",         "in",         "extras",      "mismatch",
    "validation",  "range",
};

// The English words of a text, options (words starting with a dash) aside.
std::vector<std::string> englishIn(const std::string& text) {
    // Splits on whitespace first, so that a whole token can be judged as an option, then cuts what
    // remains into runs of letters. A word found twice is returned twice.
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string token; in >> token;) {
        // The search for -- anywhere in the token also drops an option glued behind a bracket or
        // other text; left in, --file would count as the English word file.
        if (token[0] == '-' || token.find("--") != std::string::npos) continue;
        std::string word;
        // The added space is a non-letter that flushes the last word; without it a token ending in
        // a letter, such as usage, would go uncounted.
        for (const char c : token + " ") {
            // In the C locale the bytes of an accented UTF-8 letter are not letters, so opción is
            // looked up as opci and n. The cast is needed because isalpha() on a negative char is
            // undefined.
            if (std::isalpha(static_cast<unsigned char>(c))) {
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            } else {
                if (kEnglish.count(word) != 0) found.push_back(word);
                word.clear();
            }
        }
    }
    return found;
}

// The subcommands a help page lists under its "Subcomandos:" title.
std::vector<std::string> subcommandsOf(const std::string& help) {
    // Reads the page line by line with one flag: the title turns it on, the next blank line turns
    // it off, and each row between gives its first word. A page without the title gives an empty
    // list, which ends the descent in the test below.
    std::vector<std::string> names;
    std::istringstream in(help);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "Subcomandos:") {
            inside = true;
        } else if (inside && line.empty()) {
            inside = false;
        } else if (inside) {
            std::istringstream words(line);
            std::string name;
            words >> name;
            names.push_back(name);
        }
    }
    return names;
}

// The options a help page lists that take a value, and of those the ones
// whose value is a whole number.
struct ValueOptions {
    std::vector<std::string> all, whole;
};
// Takes the first two words of each line as name and type. A flag is left out because its second
// word is neither type, and so is an option whose type carries a check, since the comparison is
// exact: TEXTO:{...} is not TEXTO. An ENTERO option goes into both lists.
ValueOptions valueOptionsOf(const std::string& help) {
    ValueOptions options;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, type;
        words >> name >> type;
        // rfind() from position 0 can match only at the start, so this keeps lines that begin with
        // a long option; a row that starts with a short name is passed over.
        if (name.rfind("--", 0) != 0) continue;
        if (type == "TEXTO" || type == "ENTERO") options.all.push_back(name);
        if (type == "ENTERO") options.whole.push_back(name);
    }
    return options;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string shown(const std::vector<std::string>& args) {
    std::string s = "kolt3";
    for (const std::string& a : args) s += " " + a;
    return s;
}

// Walks the command tree breadth first. The list starts with the empty path, which is the program
// itself, and each help page appends its subcommands to the end, so the loop reaches them later.
// For each path it then builds wrong command lines from the same help page, so a new subcommand or
// option is covered without touching the test.
TEST(SpanishWords, EveryHelpAndParseErrorOfEverySubcommandIsInSpanish) {
    Workspace w;
    // Every subcommand, found from the help pages down.
    std::vector<std::vector<std::string>> commands = {{}};
    // The index and the fresh size() are required: the body pushes onto commands, which may
    // reallocate and would invalidate the iterators of a range-for.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::vector<std::string> args = commands[i];
        args.push_back("--help");
        const Outcome help = w.run(args);
        EXPECT_EQ(help.exitCode, 0) << shown(args) << "\n" << help.err;
        EXPECT_NE(help.out.find("Uso: kolt3"), std::string::npos) << shown(args) << "\n"
                                                                  << help.out;
        // An argument is "obligatorio", an option "obligatoria".
        EXPECT_FALSE(std::regex_search(help.out, std::regex("\n  [A-Z]+ [A-Z]+ OBLIGATORIA")))
            << help.out;
        EXPECT_EQ(englishIn(help.out + help.err), std::vector<std::string>{}) << shown(args) << "\n"
                                                                              << help.out;
        for (const std::string& sub : subcommandsOf(help.out)) {
            std::vector<std::string> deeper = commands[i];
            deeper.push_back(sub);
            commands.push_back(deeper);
        }

        // Its errors: nothing given, an unknown option, each option without
        // its value, each number option with a word.
        std::vector<std::vector<std::string>> wrong = {commands[i]};
        std::vector<std::string> unknown = commands[i];
        unknown.push_back("--zzzz");
        wrong.push_back(unknown);
        const ValueOptions options = valueOptionsOf(help.out);
        for (const std::string& option : options.all) {
            std::vector<std::string> bare = commands[i];
            bare.push_back(option);
            wrong.push_back(bare);
        }
        for (const std::string& option : options.whole) {
            std::vector<std::string> word = commands[i];
            word.insert(word.end(), {option, "abc"});
            wrong.push_back(word);
        }
        // Each wrong line must be refused with code 2, the bare path included, so a subcommand
        // that can run with no arguments at all would fail here.
        for (const auto& bad : wrong) {
            const Outcome o = w.run(bad);
            EXPECT_EQ(o.exitCode, 2) << shown(bad) << "\n" << o.err;
            EXPECT_NE(o.err.find("kolt3: uso incorrecto: "), std::string::npos)
                << shown(bad) << "\n"
                << o.err;
            EXPECT_EQ(englishIn(o.out + o.err), std::vector<std::string>{}) << shown(bad) << "\n"
                                                                            << o.err;
            // An option given without its value is named.
            if (bad.size() > commands[i].size() && bad.back().rfind("--", 0) == 0) {
                // The unknown --zzzz meets the same condition and must be named too; a line ending
                // in abc does not, as its last word is not an option.
                EXPECT_NE(o.err.find(bad.back()), std::string::npos) << shown(bad) << "\n" << o.err;
            }
        }
    }
    // The top, its seven and the three of params.
    EXPECT_GE(commands.size(), 11u);
    // Nothing here should get past the parser, so no database, listing or trace may be left
    // behind.
    EXPECT_TRUE(w.files().empty());
}

TEST(SpanishWords, ParseErrorsSayWhatIsWrongInSpanish) {
    struct Case {
        std::string args;
        std::string says;
        std::string notSaid;  // what a worse message would have said instead
    };
    // Both texts are looked for as parts of standard error. Where the expected one ends in a
    // newline, as after --zzzz, it also proves that no suggestion follows on that line.
    const Case cases[] = {
        {"run --db x.db --concep RF01 --web",
         "opción desconocida --concep (¿quiso decir --concept?)", "falta la opción --concept"},
        {"run --db x.db --concept RF01 --form 2025-07-01",
         "opción desconocida --form (¿quiso decir --from?)", ""},
        {"run --db x.db --concept RF01 --destinaton Disco", "(¿quiso decir --destination?)", ""},
        {"run --db x.db --concept RF01 --zzzz", "opción desconocida --zzzz\n", "quiso decir"},
        {"run --db x.db --concept RF01 --pirnt --no-prnt",
         "opciones desconocidas: --pirnt (¿quiso decir --print?) o --no-prnt (¿quiso decir "
         "--no-print?)",
         ""},
        {"run --concept RF01", "falta la opción --db: base de datos", ""},
        {"run --db x.db --concept RF01 --print --no-print",
         "--print y --no-print no se pueden usar juntas", ""},
        {"run --db x.db --concept RF01 --copies dos",
         "--copies: se espera un número entero, no 'dos'", ""},
        {"run --db x.db --concept", "--concept: falta su valor", ""},
        {"histroy --db x.db", "subcomando desconocido 'histroy' (¿quiso decir history?)", ""},
        {"frobnicate --db x.db", "subcomando desconocido 'frobnicate'; los subcomandos son init,",
         "quiso decir"},
        {"params lst --db x.db",
         "subcomando desconocido 'lst' (¿quiso decir list?); los subcomandos son list, get o set",
         ""},
        {"params",
         "falta el subcomando: list, get o set\n(kolt3 params --help muestra las opciones)", ""},
        {"params get --db x.db --concept RF01", "falta el argumento NOMBRE: nombre del parámetro",
         ""},
        {"undo --db x.db", "falta el argumento CORRIDA", ""},
        {"demo a.db b.db", "argumento de más: b.db", ""},
        {"demo --employees 2.5 a.db", "--employees: se espera un número entero, no '2.5'", ""},
        {"run --db x.db --concept RF01 --web=abc",
         "--web no lleva valor (se escribe sola), no 'abc'", ""},
        {"run --db x.db --db y.db --concept RF01", "--db: se da una sola vez", ""},
        {"run -x --db x.db --concept RF01", "opción desconocida -x\n", "quiso decir"},
    };
    Workspace w;
    for (const Case& c : cases) {
        const Outcome o = w.run(words(c.args));
        EXPECT_EQ(o.exitCode, 2) << c.args << "\n" << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << "\n" << o.err;
        // The guard is needed because find("") returns 0, which would count as the forbidden text
        // being found.
        if (!c.notSaid.empty()) {
            EXPECT_EQ(o.err.find(c.notSaid), std::string::npos) << c.args << "\n" << o.err;
        }
        EXPECT_EQ(englishIn(o.err), std::vector<std::string>{}) << c.args << "\n" << o.err;
    }
}

// Pins the rules of closestName() by example. --conecpt has two letters swapped and --noprint
// lacks a dash, so both are matched, and case is ignored. --tmp is four letters short of --tmpfile
// but begins no other name. --payroll begins both --payroll-type and --payroll-class, so it gets
// no answer.
TEST(SpanishWords, TheClosestNameIsOneOrTwoSlipsAwayOrTheOnlyOneThatStartsSo) {
    const std::vector<std::string> names = {"--db",
                                            "--from",
                                            "--to",
                                            "--concept",
                                            "--tmpfile",
                                            "--payroll-type",
                                            "--payroll-class",
                                            "--print",
                                            "--no-print",
                                            "--destination",
                                            "-h"};
    struct Case {
        const char* typed;
        const char* meant;  // "" for none
    };
    // Very short input gets no guess: --d is one letter from --db but also begins --destination,
    // and --xy is two letters from --to and from --db.
    const Case cases[] = {
        {"--concep", "--concept"},
        {"--CONCEPT", "--concept"},
        {"--conecpt", "--concept"},
        {"--form", "--from"},
        {"--destinaton", "--destination"},
        {"--tmp", "--tmpfile"},
        {"--payroll-typ", "--payroll-type"},
        {"--payroll", ""},
        {"--zzzz", ""},
        {"--d", ""},
        {"-x", ""},
        {"--noprint", "--no-print"},
        {"--", ""},
        {"--fecha", ""},
        {"--xy", ""},
    };
    for (const Case& c : cases) {
        const auto meant = closestName(c.typed, names);
        EXPECT_EQ(meant.value_or(""), c.meant) << c.typed;
    }
    // Names without dashes go by the same two rules: histroy is a swap, hist a beginning that only
    // one name has.
    EXPECT_EQ(closestName("histroy", {"init", "history", "view"}).value_or(""), "history");
    EXPECT_EQ(closestName("hist", {"init", "history", "view"}).value_or(""), "history");
    EXPECT_EQ(closestName("zz", {"init", "history", "view"}).value_or(""), "");
}

// Options checked by the parser (a set of values, a range) show their type
// and their errors in Spanish too.
TEST(SpanishWords, CheckedOptionsReadInSpanish) {
    // CLI11 hands a parent's formatter to a subcommand when it is created, so speakSpanish() comes
    // before add_subcommand().
    CLI::App app{"prueba", "kolt3"};
    speakSpanish(app);
    CLI::App* sub = app.add_subcommand("run", "corre");
    std::string paper;
    int copies = 1;
    sub->add_option("--paper", paper, "hoja")->check(CLI::IsMember({"carta", "oficio", "a4"}));
    sub->add_option("--copies", copies, "copias")->check(CLI::Range(1, 999));
    const std::string help = sub->help();
    EXPECT_EQ(englishIn(help), std::vector<std::string>{}) << help;
    EXPECT_NE(help.find("--paper TEXTO:{"), std::string::npos) << help;
    EXPECT_NE(help.find("--copies ENTERO:ENTERO en [1 - 999]"), std::string::npos) << help;

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The value x does not reach conversion: CLI11 runs the checks first, so the range check
    // refuses it and the message begins as it does for 0.
    const Case cases[] = {
        {{"run", "--paper", "carte"}, "--paper: valor no válido (se espera "},
        {{"run", "--copies", "0"}, "--copies: valor no válido"},
        {{"run", "--copies", "x"}, "--copies: valor no válido"},
    };
    for (const Case& c : cases) {
        // The array holds bare pointers into c.args, which lives as long as the table. The first
        // entry stands for the program name, which the parser does not treat as an argument.
        std::vector<const char*> argv{"kolt3"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        std::string text;
        try {
            app.parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
            // Does not end the test: text stays empty, so the checks below fail for this case and
            // the loop goes on.
            ADD_FAILURE() << "parsed: " << c.args.back();
        } catch (const CLI::ParseError& e) {
            text = parseErrorText(app, e);
        }
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(englishIn(text), std::vector<std::string>{}) << text;
        // The hint must name run, the subcommand that failed, although parseErrorText() is given
        // the top app.
        EXPECT_NE(text.find("(kolt3 run --help muestra las opciones)"), std::string::npos) << text;
        app.clear();
    }
}

}  // namespace
}  // namespace kolt3::cli
