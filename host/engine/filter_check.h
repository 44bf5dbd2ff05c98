// The employee filter read as SQL tokens before a run. The selection joins
// it as " AND (" filter ")", which keeps the fixed conditions on EMP.ESTADO
// and EMP.IND_P_LIQ only while the filter is one expression: a parenthesis
// it closes without opening, a comment that swallows the closing one, a
// second statement or a top-level UNION would reach past them. Quoted
// strings ('...', '' inside) and quoted names ("...", "" inside) are read
// whole, so what they hold counts for nothing.
//
// What SQLite and PostgreSQL read differently is refused too, so that the
// tokens read here are the tokens either database reads: names in [...] or
// `...` (SQLite quotes, PostgreSQL punctuation), '$' (PostgreSQL's dollar
// quotes), E'...' strings (PostgreSQL's backslash escapes) and named
// parameters (:name, @name, #name), after which SQLite reads "(...)" as
// part of the parameter.
#pragma once

#include <string>
#include <string_view>

namespace kolt3::host {

// What makes the filter (UTF-8, as given) unfit, in Spanish and naming
// what was found and where ("el filtro ..."); empty when it is fit. An
// empty or blank filter is fit: the selection then has none.
[[nodiscard]] std::string filterProblem(std::string_view utf8);

}  // namespace kolt3::host
