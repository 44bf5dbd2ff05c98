// The names of the calculation's functions: the design's operations keep
// their own spelling and are explained in the glossary's table of
// operations; every other function of calc/, policy/, context/ and output/
// is written in lowerCamelCase.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kolt3::layers {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The names in the first column of the tables under "## The operations",
// up to the next section.
std::set<std::string> glossaryOperations(const std::string& glossary) {
    std::set<std::string> names;
    std::istringstream in(glossary);
    std::string line;
    bool inSection = false;
    const std::regex name("`([A-Za-z_][A-Za-z_0-9]*)`");
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## The operations";
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        const std::string firstColumn = line.substr(1, line.find('|', 1) - 1);
        for (std::sregex_iterator m(firstColumn.begin(), firstColumn.end(), name), end; m != end;
             ++m)
            names.insert((*m)[1]);
    }
    return names;
}

// Removes the template arguments of a line, so that a return type such as
// std::array<int, kColumns.size()> reads as one word.
std::string withoutTemplateArguments(std::string line) {
    std::string out;
    int depth = 0;
    for (char ch : line) {
        if (ch == '<') ++depth;
        if (depth == 0) out += ch;
        if (ch == '>' && depth > 0) --depth;
    }
    return out;
}

// The functions a source text declares or defines at namespace scope: the
// lines that start in the first column with a return type and a name
// followed by its parameters.
std::vector<std::string> functionsOf(const std::string& source) {
    static const std::regex signature(
        R"(^(?:extern "C" )?(?:[A-Za-z_][\w:]*[\s*&]+)+([A-Za-z_]\w*)\()");
    std::vector<std::string> names;
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("[[nodiscard]] ", 0) == 0) line.erase(0, 14);
        if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) continue;
        if (line.rfind("namespace", 0) == 0 || line.rfind("using", 0) == 0 ||
            line.rfind("return", 0) == 0)
            continue;
        std::smatch m;
        const std::string plain = withoutTemplateArguments(line);
        if (std::regex_search(plain, m, signature)) names.push_back(m[1]);
    }
    return names;
}

bool lowerCamelCase(const std::string& name) {
    static const std::regex style("[a-z][a-zA-Z0-9]*");
    return std::regex_match(name, style);
}

// A function's name is right when it is lowerCamelCase or one of the
// design's operations the glossary explains.
bool nameIsRight(const std::string& name, const std::set<std::string>& operations) {
    return lowerCamelCase(name) || operations.count(name) > 0;
}

struct Found {
    std::string file;
    std::string name;
};

std::vector<Found> functionsOfTheCalculation(const fs::path& root) {
    std::vector<Found> found;
    for (const char* folder : {"calc", "policy", "context", "output"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& p = entry.path();
            if (p.extension() != ".h" && p.extension() != ".cpp") continue;
            for (const std::string& name : functionsOf(readAll(p)))
                found.push_back({fs::relative(p, root).string(), name});
        }
    }
    return found;
}

TEST(OperationNames, TheSignatureScanFindsEachKindOfDeclaration) {
    struct Case {
        const char* line;
        const char* name;  // empty: no function
    } const cases[] = {
        {"void VAR_TRAB(CalcContext& c, host::Host& h);", "VAR_TRAB"},
        {"bool zeroDivisor(CalcContext& c, host::Host& h, double divisor, const char* name) {",
         "zeroDivisor"},
        {"extern \"C\" void KOLT3(void) {", "KOLT3"},
        {"const ParameterInfo* findParameter(std::string_view name) {", "findParameter"},
        {"std::array<std::int32_t, kColumns.size()> columnLefts() {", "columnLefts"},
        {"std::optional<double> overallLimit(const CalcContext& c, double net) {", "overallLimit"},
        {"inline void put(std::string& l, const char* s) { l += s; }", "put"},
        {"[[nodiscard]] bool isWebMode(const host::Globals& globals);", "isWebMode"},
        {"    void indentedMember(int x);", ""},
        {"// void commented(int x);", ""},
        {"constexpr double kKept = 777;", ""},
        {"namespace kolt3 {", ""},
    };
    for (const Case& k : cases) {
        const std::vector<std::string> names = functionsOf(k.line);
        if (*k.name == '\0') {
            EXPECT_TRUE(names.empty()) << k.line;
        } else {
            EXPECT_EQ(names, std::vector<std::string>{k.name}) << k.line;
        }
    }
}

TEST(OperationNames, OwnHelpersAreLowerCamelCaseAndOperationsAreListed) {
    const std::set<std::string> operations = {"VAR_TRAB", "CalculaPolitica", "calculaTIKE"};
    struct Case {
        const char* name;
        bool right;
    } const cases[] = {
        {"walkEmployees", true}, {"zeroDivisor", true},     {"put", true},
        {"VAR_TRAB", true},      {"CalculaPolitica", true}, {"calculaTIKE", true},
        {"LimiteGlobal", false}, {"read_params", false},    {"ReadParams", false},
        {"DED_SAL", false},  // a design name the glossary does not explain
    };
    for (const Case& k : cases) EXPECT_EQ(nameIsRight(k.name, operations), k.right) << k.name;
}

TEST(OperationNames, TheGlossaryTableIsReadFromItsSectionOnly) {
    const std::string glossary =
        "## The host\n| `Host` | interfaces |\n"
        "## The operations\n| `KOLT3` | the procedure | `policy/kolt3.h` |\n"
        "| `VARIABLE_SALUD`, `TOPE_SALUD` | health | `calc/x.h` |\n"
        "| step | what |\n|---|---|\n| `runKolt3` | the flow | `policy/run_flow.h` |\n"
        "## Files\n| `EMP` | employees |\n";
    EXPECT_EQ(glossaryOperations(glossary),
              (std::set<std::string>{"KOLT3", "VARIABLE_SALUD", "TOPE_SALUD", "runKolt3"}));
}

TEST(OperationNames, EveryFunctionOfTheCalculationFollowsTheRule) {
    const fs::path root = KOLT3_SOURCE_DIR;
    const std::set<std::string> operations = glossaryOperations(readAll(root / "docs/glossary.md"));
    ASSERT_GT(operations.size(), 30u) << "the glossary's table of operations";
    const std::vector<Found> found = functionsOfTheCalculation(root);
    std::set<std::string> defined;
    for (const Found& f : found) {
        defined.insert(f.name);
        EXPECT_TRUE(nameIsRight(f.name, operations))
            << f.file << ": " << f.name
            << " is neither lowerCamelCase nor an operation of docs/glossary.md";
    }
    EXPECT_GT(found.size(), 150u);
    EXPECT_EQ(defined.count("CalculaPolitica"), 1u);
    EXPECT_EQ(defined.count("walkEmployees"), 1u);
    // The table names no operation the code does not have.
    for (const std::string& name : operations)
        EXPECT_EQ(defined.count(name), 1u) << name << " is in the glossary but not in the code";
}

}  // namespace
}  // namespace kolt3::layers
