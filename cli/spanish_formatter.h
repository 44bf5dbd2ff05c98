// The option parser in Spanish: its help pages through a formatter of its
// own, its parse errors through its failure-message hook, and the option
// a mistyped one most likely meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

namespace kolt3::cli {

// The parser's help layout with Spanish titles and labels.
class SpanishFormatter : public CLI::Formatter {
public:
    SpanishFormatter();
    std::string make_group(std::string group, bool is_positional,
                           std::vector<const CLI::Option*> opts) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_option_opts(const CLI::Option* opt) const override;
};

// Makes app speak Spanish: its help flag, its formatter, its failure
// message and the title of its subcommands. Called before any subcommand
// is added, as subcommands take these from their parent when made.
void speakSpanish(CLI::App& app);

// The Spanish message of a parse error, for the app the parse ran on:
// what is wrong, naming the option, and where to read the options.
std::string parseErrorText(const CLI::App& app, const CLI::Error& e);

// Of the names, the one a mistyped word most likely meant; none when none
// is close. Names and word are compared as typed, without their dashes.
std::optional<std::string> closestName(std::string_view typed,
                                       const std::vector<std::string>& names);

}  // namespace kolt3::cli
