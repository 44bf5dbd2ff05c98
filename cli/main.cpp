// The kolt3 command: plays the host application of the withholding
// recalculation on the reference database.
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/admin_commands.h"
#include "cli/demo/reference_data.h"
#include "cli/errors.h"
#include "cli/history_cli.h"
#include "cli/run_command.h"
#include "cli/spanish_formatter.h"

namespace {

using namespace kolt3::cli;

// Binds the options of run to the fields of o. The parser keeps references to those fields and to
// code, so both must outlive the parse; runMain holds them as locals of the scope that parses.
void addRun(CLI::App& app, RunOptions& o, int& code) {
    CLI::App* run = app.add_subcommand("run", "recalcula el porcentaje de retención semestral");
    run->add_option("--db", o.db, "base de datos: archivo SQLite o postgresql://...")->required();
    run->add_option("--from", o.from, "inicio del periodo (AAAA-MM-DD)");
    run->add_option("--to", o.to, "fin del periodo (AAAA-MM-DD)");
    run->add_option("--year", o.year, "año de la corrida (por omisión, el de --to)");
    run->add_option("--concept", o.conceptCode, "concepto de la política")->required();
    run->add_option("--filter", o.filter, "condición SQL adicional de la selección de empleados");
    run->add_flag("--web", o.web, "proceso web del sistema (solo archivo de texto)");
    run->add_option("--destination", o.destination, "Archivo, MetaFile, Disco o Pantalla");
    run->add_option("--tmpfile", o.tmpfile,
                    "nombre base de los archivos de salida (modo interactivo)");
    run->add_option("--pathbase", o.pathbase,
                    "carpeta de trabajo (nombre del archivo en modo web)");
    run->add_option("--user", o.user, "código del usuario");
    run->add_option("--trace", o.trace, "archivo de traza (se agrega al final)");
    run->add_option("--company", o.company, "nombre de la empresa para el informe");
    run->add_option("--payroll-type", o.payrollType, "tipo de nómina para el informe");
    run->add_option("--payroll-class", o.payrollClass, "clase de nómina para el informe");
    run->add_option("--copies", o.copies, "copias impresas");
    run->add_flag("--landscape", o.landscape, "informe horizontal");
    run->add_option("--font", o.font, "tipo de letra del informe");
    run->add_option("--font-size", o.fontSize, "tamaño de letra del informe");
    addInteractiveOptions(*run, o.interactive);
    run->add_flag("--quiet", o.quiet, "sin línea de progreso en la terminal");
    run->add_option("--wait", o.wait,
                    "segundos que la corrida espera su turno si otra corrida o programa escribe la "
                    "base de datos (60)")
        ->check(CLI::NonNegativeNumber);
    run->callback([&o, &code] { code = runCommand(o); });
}

}  // namespace

// The command line read and its subcommand run; what stops it reaches
// runReportingErrors, set-up included.
static int runMain(int argc, char** argv) {
    CLI::App app{"kolt3: cálculo semestral de la retención en la fuente", "kolt3"};
    speakSpanish(app);  // before the subcommands, which take it from app
    // Zero subcommands is allowed so that a missing one gets the Spanish message further down
    // instead of the parser's own error; two are refused by the parser.
    app.require_subcommand(0, 1);
    int code = kCompleted;

    std::string file;
    // callback returns the subcommand, so the option can be added to it in the same chain. The
    // lambda reads file only when the parse runs it, after ARCHIVO has been stored.
    app.add_subcommand("init", "crea una base de datos vacía con el esquema")
        ->callback([&] { code = initCommand(file); })
        ->add_option("ARCHIVO", file, "archivo de la base de datos o postgresql://...")
        ->required();
    std::string demoFile;
    // Holds the default in advance; without --employees the parse leaves it as it is.
    int demoEmployees = demo::kDefaultEmployees;
    CLI::App* demo = app.add_subcommand("demo", "crea una compañía de demostración");
    demo->callback([&] { code = demoCommand(demoFile, demoEmployees); });
    demo->add_option("ARCHIVO", demoFile, "archivo de la base de datos o postgresql://...")
        ->required();
    // demo:: still means the namespace although a local variable has the same name: variables are
    // ignored when the name before :: is looked up.
    demo->add_option("--employees", demoEmployees,
                     "número de empleados (por omisión, " +
                         std::to_string(demo::kDefaultEmployees) + ")");

    CLI::App* params = app.add_subcommand("params", "parámetros del concepto");
    params->require_subcommand(1);
    // Shared by list, get and set. One set of variables is enough because params accepts exactly
    // one of them per command line.
    std::string db, conceptCode, name, value;
    for (CLI::App* sub :
         {params->add_subcommand("list", "lista los parámetros que lee la política"),
          params->add_subcommand("get", "muestra un parámetro"),
          params->add_subcommand("set", "define un parámetro (fechas AAAA-MM-DD)")}) {
        sub->add_option("--db", db, "base de datos: archivo SQLite o postgresql://...")->required();
        sub->add_option("--concept", conceptCode, "concepto")->required();
        // get takes the name, set the name and then the value; the order of these two calls is the
        // order of the positionals.
        if (sub->get_name() != "list")
            sub->add_option("NOMBRE", name, "nombre del parámetro")->required();
        if (sub->get_name() == "set") sub->add_option("VALOR", value, "valor")->required();
    }
    params->get_subcommand("list")->callback([&] { code = paramsList(db, conceptCode); });
    params->get_subcommand("get")->callback([&] { code = paramsGet(db, conceptCode, name); });
    params->get_subcommand("set")->callback(
        [&] { code = paramsSet(db, conceptCode, name, value); });

    RunOptions runOptions;
    addRun(app, runOptions, code);
    addHistoryCommands(app, code);

    try {
        // The chosen subcommand's callback runs inside this call, so the whole command is carried
        // out here. Exceptions of types other than the parser's pass through to runReportingErrors
        // in main.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help requests are also ParseErrors in CLI11, so they have to be caught first; app.exit
        // prints the help and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);  // the failure message speakSpanish set
        // The parser's own error number is dropped in favour of the command's usage code.
        return int(kUsage);
    }
    // No callback has run in this case and code still says completed, so the usage error is
    // returned explicitly.
    if (app.get_subcommands().empty()) {
        std::cerr << "kolt3: uso incorrecto: falta el subcomando (init, demo, params, run, "
                     "history, undo, view)\n"
                     "(kolt3 --help muestra las opciones)\n";
        return int(kUsage);
    }
    return code;
}

int main(int argc, char** argv) {
    return runReportingErrors([&] { return runMain(argc, argv); });
}
