/*
 * Declares three subcommands on the parser and ties each to the function that carries it out.
 * Parsing fills an options struct first; then the callback of the chosen subcommand passes that
 * struct to its command function and stores the returned exit code. Nothing runs while the
 * subcommands are being added, so the caller reads the code only after the parse.
 */
#include "cli/history_cli.h"

#include "cli/history_command.h"
#include "cli/undo_command.h"
#include "cli/view_command.h"

namespace kolt3::cli {

void addHistoryCommands(CLI::App& app, int& code) {
    // The options live as long as the command's parse.
    static HistoryOptions history;
    static UndoOptions undo;
    static ViewOptions view;

    CLI::App* h =
        app.add_subcommand("history", "corridas registradas, de la más reciente a la más antigua");
    h->add_option("--db", history.db, "base de datos: archivo SQLite o postgresql://...")
        ->required();
    h->add_option("--employee", history.employee,
                  "procedimiento y porcentaje de un empleado, corrida por corrida");
    h->add_option("--format", history.format, "texto (por omisión), csv o json");
    // Only code is captured: history has static storage, so the lambda names it directly. The code
    // variable is held by reference and must still exist when the parse calls this.
    h->callback([&code] { code = historyCommand(history); });

    CLI::App* u =
        app.add_subcommand("undo",
                           "restaura el procedimiento y el porcentaje que cambió una corrida");
    u->add_option("--db", undo.db, "base de datos: archivo SQLite o postgresql://...")->required();
    u->add_option("CORRIDA", undo.run, "número de la corrida (kolt3 history)")->required();
    u->add_flag("--force", undo.force,
                "restaura también los empleados cuyo registro cambió después");
    u->add_option("--user", undo.user, "código del usuario");
    u->callback([&code] { code = undoCommand(undo); });

    CLI::App* v = app.add_subcommand("view", "escribe la página HTML de una corrida");
    v->add_option("--db", view.db, "base de datos: archivo SQLite o postgresql://...")->required();
    v->add_option("--run", view.run, "número de la corrida (por omisión, la última)");
    v->add_option("--out", view.out, "archivo HTML (por omisión, kolt3-corrida-N.html)");
    v->callback([&code] { code = viewCommand(view); });
}

}  // namespace kolt3::cli
