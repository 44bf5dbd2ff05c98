/*
 * Makes the command-line parser speak Spanish in its help and in its error messages.
 * speakSpanish() installs the formatter, which relabels the parts of the help, and a failure
 * callback that leads to parseErrorText(). There problemOf() finds the subcommand reached, looks
 * first at the arguments left over and then goes by the type of the error. Option names and values
 * are often cut out of the parser's English text with patterns, so these depend on its exact
 * wording.
 */
#include "cli/spanish_formatter.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <regex>

namespace kolt3::cli {

namespace {

// The parser's option groups and subcommand group as they are titled.
constexpr const char* kOptionsGroup = "Options";
// This title is given to the parser, while kOptionsGroup is compared with the parser's own and
// must stay equal to it.
constexpr const char* kSubcommandsTitle = "Subcomandos";

std::string lowered(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, hence the cast; letters outside
    // ASCII may stay as they are.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the characters of s, which must outlive it. "--from" and "-from" both
// give "from".
std::string_view withoutDashes(std::string_view s) {
    while (!s.empty() && s.front() == '-') s.remove_prefix(1);
    return s;
}

// Edits between two words: insertions, deletions, substitutions and the
// swap of two neighbouring letters ("--form" for "--from").
std::size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b. The first row
    // and column are distances to an empty word, so they simply count letters.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // For "form" and "from" at i = 3, j = 3 the letters cross, and d[1][1] + 1 gives 1
            // where the plain edits give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The subcommand the parse went deepest into, or app itself.
const CLI::App& selectedApp(const CLI::App& app) {
    const CLI::App* at = &app;
    for (;;) {
        // Called without a filter, get_subcommands() gives the subcommands that were parsed, not
        // those declared.
        const std::vector<CLI::App*> chosen = at->get_subcommands();
        if (chosen.empty()) return *at;
        at = chosen.front();
    }
}

// "kolt3 params set": the names from the top down to app.
std::string commandPath(const CLI::App& app) {
    std::string path = app.get_name();
    for (const CLI::App* up = app.get_parent(); up != nullptr; up = up->get_parent()) {
        // A parent without a name, such as an option group, would only add a stray space.
        if (!up->get_name().empty()) path.insert(0, up->get_name() + " ");
    }
    return path;
}

// Every name an option of app answers to, as typed: --long and -s.
std::vector<std::string> optionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* opt : app.get_options()) {
        for (const std::string& l : opt->get_lnames()) names.push_back("--" + l);
        for (const std::string& s : opt->get_snames()) names.push_back("-" + s);
    }
    return names;
}

std::vector<std::string> subcommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    // Called with a filter, it goes over the declared subcommands; those without a name cannot be
    // typed and are left out.
    for (const CLI::App* sub :
         app.get_subcommands([](const CLI::App* s) { return !s->get_name().empty(); })) {
        names.push_back(sub->get_name());
    }
    return names;
}

// "a, b o c".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last item is joined with "o" instead of a comma. A single item stands alone, and an
        // empty list gives empty text.
        if (i > 0) text += i + 1 == items.size() ? " o " : ", ";
        text += items[i];
    }
    return text;
}

std::string described(const CLI::Option* opt) {
    // Null is accepted, so the result of an option lookup can be passed on unchecked.
    if (opt == nullptr || opt->get_description().empty()) return {};
    return ": " + opt->get_description();
}

// What a value of the option must be, for a value that did not convert.
std::string expectedValue(const CLI::Option* opt) {
    const std::string type = opt != nullptr ? opt->get_type_name() : std::string();
    // The type name must be the bare word: a checked option with a type such as "INT:INT in [1 -
    // 9]" gets the general wording.
    if (type == "INT" || type == "UINT") return "se espera un número entero";
    if (type == "FLOAT" || type == "NUMBER") return "se espera un número";
    return "valor no válido";
}

// Empty text means either that nothing matched or that the group matched nothing; callers treat
// both as not found.
std::string match(const std::string& text, const std::regex& re, std::size_t group = 1) {
    std::smatch m;
    return std::regex_search(text, m, re) ? m[group].str() : std::string();
}

// "a,b, c" as its items.
std::vector<std::string> splitChoices(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    // The added comma closes the last item. Spaces are dropped wherever they stand, and empty
    // items are skipped.
    for (const char c : text + ",") {
        if (c == ',') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else if (c != ' ') {
            item += c;
        }
    }
    return items;
}

// The arguments the parse could not place, in the order given.
std::vector<std::string> leftOver(const CLI::App& app) { return app.remaining(true); }

// Unknown options (and their "=value"), each with the option it most
// likely meant.
std::string unknownOptions(const CLI::App& where, const std::vector<std::string>& unknown) {
    const std::vector<std::string> names = optionNames(where);
    std::vector<std::string> shown;
    for (const std::string& arg : unknown) {
        // "--form=3" is compared and shown as "--form", since its value would count as extra
        // letters in the distance. Without "=" the whole argument is taken.
        const std::string name = arg.substr(0, arg.find('='));
        std::string text = name;
        if (const auto guess = closestName(name, names)) text += " (¿quiso decir " + *guess + "?)";
        shown.push_back(text);
    }
    return (shown.size() == 1 ? "opción desconocida " : "opciones desconocidas: ") + listed(shown);
}

std::string problemOf(const CLI::App& app, const CLI::Error& e) {
    const CLI::App& where = selectedApp(app);
    const std::string what = e.what();
    // The leftovers are collected from the top app down through its subcommands, while option and
    // subcommand names come from the one reached.
    const std::vector<std::string> extras = leftOver(app);

    // A word where a subcommand goes names the subcommand that was meant.
    const std::vector<std::string> subcommands = subcommandNames(where);
    // A missing subcommand and a missing option share one error type; only the text tells them
    // apart.
    const bool noSubcommand = dynamic_cast<const CLI::RequiredError*>(&e) != nullptr &&
                              what.find("subcommand") != std::string::npos;
    // This comes before the plain missing-subcommand answer below, which would not mention the
    // word typed. A leading dash means a mistyped option, left to the next step.
    if ((dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr || noSubcommand) &&
        !subcommands.empty() && !extras.empty() && extras.front()[0] != '-') {
        std::string text = "subcomando desconocido '" + extras.front() + "'";
        if (const auto guess = closestName(extras.front(), subcommands))
            text += " (¿quiso decir " + *guess + "?)";
        return text + "; los subcomandos son " + listed(subcommands);
    }
    // A mistyped option leaves a required one missing too: the typing is
    // what the user needs to see.
    std::vector<std::string> unknown;
    for (const std::string& arg : extras) {
        // A lone "-" and a dash before a digit, such as "-5", count as values and not as unknown
        // options.
        if (arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1])))
            unknown.push_back(arg);
    }
    // Other errors, such as a value that did not convert, keep their own message even when unknown
    // options are present.
    if (!unknown.empty() && (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr ||
                             dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr)) {
        return unknownOptions(where, unknown);
    }

    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
        std::string args;
        for (const std::string& a : extras) args += (args.empty() ? "" : " ") + a;
        // With no leftovers to show, the arguments are taken from the parser's text after the
        // colon.
        if (args.empty()) args = match(what, std::regex(": (.*)$"));
        return (extras.size() == 1 ? "argumento de más: " : "argumentos de más: ") + args;
    }
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
        if (noSubcommand) {
            return "falta el subcomando: " + listed(subcommandNames(where));
        }
        // The name is cut from the text and looked up again to learn whether it is a positional
        // and how it is described. If the pattern fails, a sentence without a name is given.
        const std::string name = match(what, std::regex("^(\\S+) is required"));
        if (name.empty()) return "faltan opciones obligatorias";
        const CLI::Option* opt = where.get_option_no_throw(name);
        const bool positional = opt != nullptr && opt->get_positional();
        return std::string(positional ? "falta el argumento " : "falta la opción ") + name +
               described(opt);
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
        std::smatch m;
        if (std::regex_search(what, m, std::regex("^Could not convert: (\\S+) = (.*)$"))) {
            const CLI::Option* opt = where.get_option_no_throw(m[1]);
            // An option that expects no value, or has no type name, is a flag: the fault is that a
            // value was given at all, not its form.
            if (opt != nullptr && (opt->get_expected_max() == 0 || opt->get_type_name().empty())) {
                return m[1].str() + " no lleva valor (se escribe sola), no '" + m[2].str() + "'";
            }
            // For an INT option --n given "dos" this reads "--n: se espera un número entero, no
            // 'dos'".
            return m[1].str() + ": " + expectedValue(opt) + ", no '" + m[2].str() + "'";
        }
        if (std::regex_search(what, m,
                              std::regex("^The value (.*) is not an allowed value for (\\S+)"))) {
            // The parser names the value first and the option second; the message turns them
            // round.
            return m[2].str() + ": '" + m[1].str() + "' no es un valor admitido";
        }
        const std::string name = match(what, std::regex("^(\\S+):"));
        return name.empty() ? "valor no válido" : name + " no lleva valor";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        // The name stands either at the start before a colon or after "arguments to", depending on
        // which count was wrong.
        std::string name = match(what, std::regex("^(\\S+):"));
        if (name.empty()) name = match(what, std::regex("arguments to (\\S+),"));
        const bool missing = what.find("missing") != std::string::npos ||
                             what.find("At least") != std::string::npos ||
                             what.find("got 0") != std::string::npos;
        // A missing value is decided first; what remains is treated as too many.
        if (missing) return name + ": falta su valor";
        // The space after the 1 keeps a limit such as "At Most 10" from being read as a limit of
        // one.
        return name + (what.find("At Most 1 ") != std::string::npos ? ": se da una sola vez"
                                                                    : ": demasiados valores");
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
        std::smatch m;
        if (std::regex_search(what, m, std::regex("^(\\S+) excludes (\\S+)"))) {
            return m[1].str() + " y " + m[2].str() + " no se pueden usar juntas";
        }
        return "se dieron opciones que no se pueden usar juntas";
    }
    if (dynamic_cast<const CLI::RequiresError*>(&e) != nullptr) {
        std::smatch m;
        if (std::regex_search(what, m, std::regex("^(\\S+) requires (\\S+)"))) {
            return m[1].str() + " requiere también " + m[2].str();
        }
        return "falta una opción que otra requiere";
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) {
        const std::string name = match(what, std::regex("^(\\S+):"));
        // A check of our own words its refusal in Spanish: it stands as it
        // is. The parser's own checks speak English and are worded here.
        const std::string own = match(what, std::regex("^\\S+: (.*)$"));
        // Only whole words count, so the Spanish "existe" is not taken for "exist". A check of our
        // own must avoid these words, or its message is replaced by the general one below.
        if (!own.empty() &&
            !std::regex_search(own, std::regex("\\b(not|Value|must|exist|Check|range|bounds)\\b")))
            return name + ": " + own;
        // A text holding "{a,b}" ends the message with "(se espera a o b)"; without braces that
        // part is left out.
        const std::string choices = match(what, std::regex("\\{([^}]*)\\}"));
        return (name.empty() ? std::string("valor no válido") : name + ": valor no válido") +
               (choices.empty() ? "" : " (se espera " + listed(splitChoices(choices)) + ")");
    }
    // Reached by an error of a type not handled above.
    return "argumentos no válidos";
}

}  // namespace

SpanishFormatter::SpanishFormatter() {
    // The keys must be the parser's own words. get_label() returns a word without a label
    // unchanged, which make_option_opts() relies on.
    label("Usage", "Uso");
    label("OPTIONS", "OPCIONES");
    label("SUBCOMMAND", "SUBCOMANDO");
    label("SUBCOMMANDS", "SUBCOMANDOS");
    label("Positionals", "Argumentos");
    label("REQUIRED", "OBLIGATORIA");
    label("Excludes", "Excluye");
    label("Needs", "Requiere");
    label("Env", "Variable");
    label("TEXT", "TEXTO");
    label("INT", "ENTERO");
    label("UINT", "ENTERO");
    label("FLOAT", "NÚMERO");
    label("NUMBER", "NÚMERO");
    label("BOOLEAN", "SÍ/NO");
    column_width(34);
}

std::string SpanishFormatter::make_group(std::string group, bool is_positional,
                                         std::vector<const CLI::Option*> opts) const {
    // Only the parser's default group is renamed; a title set by a command passes through as it
    // is.
    if (group == kOptionsGroup) group = "Opciones";
    return CLI::Formatter::make_group(group, is_positional, opts);
}

// The description alone: the commands set no counts of options, the
// only other thing the parser would add.
std::string SpanishFormatter::make_description(const CLI::App* app) const {
    const std::string& desc = app->get_description();
    return desc.empty() ? std::string() : desc + "\n";
}

// A required argument (a positional) is "obligatorio", a required option
// "obligatoria".
std::string SpanishFormatter::make_option_opts(const CLI::Option* opt) const {
    std::string opts = CLI::Formatter::make_option_opts(opt);
    const std::string required = " " + get_label("REQUIRED");
    // The word is changed only where it ends the text, and its length is measured on the
    // translated label, which the base class has already put in.
    if (opt->get_positional() && opts.ends_with(required)) {
        opts.replace(opts.size() - required.size(), required.size(), " OBLIGATORIO");
    }
    // A checked option's type reads "TEXT:{a,b}" or "INT:INT in [1 - 9]",
    // which the labels do not match whole: each type word and "in" are
    // translated.
    const std::string type = opt->get_type_name();
    // The base text stands when the option has a text of its own, has no type, has a type that was
    // translated whole, or does not begin with that type. Past this point the text is known to
    // start with a space and the type.
    if (!opt->get_option_text().empty() || type.empty() || get_label(type) != type ||
        opts.compare(0, type.size() + 1, " " + type) != 0) {
        return opts;
    }
    std::string translated;
    const std::regex word("[A-Za-z]+");
    // "at" marks the end of the last word handled; what lies between words is copied unchanged.
    // "INT:INT in [1 - 9]" becomes "ENTERO:ENTERO en [1 - 9]", and a word without a label stays.
    std::size_t at = 0;
    for (auto it = std::sregex_iterator(type.begin(), type.end(), word);
         it != std::sregex_iterator(); ++it) {
        translated += type.substr(at, static_cast<std::size_t>(it->position()) - at);
        const std::string w = it->str();
        translated += w == "in" ? std::string("en") : get_label(w);
        at = static_cast<std::size_t>(it->position() + it->length());
    }
    translated += type.substr(at);
    // The 1 skips the leading space of the original text; what followed the type, such as a
    // default or the required mark, is kept.
    return " " + translated + opts.substr(type.size() + 1);
}

// Call it before the subcommands are added: they take the formatter, the help flag, the group and
// the failure message from their parent when they are created.
void speakSpanish(CLI::App& app) {
    app.formatter(std::make_shared<SpanishFormatter>());
    app.set_help_flag("-h,--help", "muestra esta ayuda y termina");
    app.group(kSubcommandsTitle);
    app.failure_message(
        [](const CLI::App* parsed, const CLI::Error& e) { return parseErrorText(*parsed, e); });
}

std::string parseErrorText(const CLI::App& app, const CLI::Error& e) {
    // The hint names the subcommand reached, so a mistake in "kolt3 params set" points to "kolt3
    // params set --help" and not to the top help.
    return "kolt3: uso incorrecto: " + problemOf(app, e) + "\n(" + commandPath(selectedApp(app)) +
           " --help muestra las opciones)\n";
}

std::optional<std::string> closestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
    // Case and dashes are ignored in the comparison, but the name returned keeps its own, ready to
    // be shown.
    const std::string word = lowered(withoutDashes(typed));
    // One letter is too little to guess from.
    if (word.size() < 2) return std::nullopt;
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    std::vector<std::string> prefixed;
    for (const std::string& name : names) {
        const std::string candidate = lowered(withoutDashes(name));
        // Only a longer name counts here; an equal one already has distance 0 below.
        if (candidate.size() > word.size() && candidate.compare(0, word.size(), word) == 0)
            prefixed.push_back(name);
        const std::size_t distance = editDistance(word, candidate);
        // One slip in a short name, two in a longer one; more is another word.
        const std::size_t allowed = candidate.size() >= 6 ? 2 : 1;
        if (distance > allowed) continue;
        // On a tie the earlier name stays, so the order of names decides.
        if (!best || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    // A near spelling wins over a beginning. "dest" is seven edits from "destination", too many
    // for a slip, so it is found only through the prefixes, and only if no other name starts that
    // way.
    if (best) return best;
    // The start of exactly one name: the rest was not typed.
    if (prefixed.size() == 1) return prefixed.front();
    return std::nullopt;
}

}  // namespace kolt3::cli
