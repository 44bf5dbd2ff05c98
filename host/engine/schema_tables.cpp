/*
 * Keeps the two schema descriptions as constant data and answers questions about them by name. The
 * lookups walk the vectors from the front, compare names exactly and throw when nothing matches,
 * so a misspelt name surfaces at its first use. indexedAsCode chains both lookups to get from an
 * index to a column's type, while columnNames and referenceTableNames list names in stored order.
 * The order of entries in the initializers is therefore part of the result.
 */
#include "host/engine/schema_tables.h"

#include <stdexcept>

namespace kolt3::host {

namespace {

using T = ColumnType;

// Bare names for the types that recur in the tables below; PaddedCode, NoCaseText and RunId occur
// once each and are written out.
constexpr T code = T::Code;
constexpr T text = T::Text;
constexpr T real = T::Real;
constexpr T integer = T::Integer;
constexpr T big = T::BigInteger;

}  // namespace

// Letter case counts: "empleado" does not find EMPLEADO. The reference returned points into this
// table's columns, so it is valid only while that vector stays unchanged.
const ColumnDef& TableDef::column(std::string_view wanted) const {
    for (const ColumnDef& c : columns)
        if (wanted == c.name) return c;
    // The literal is made a std::string first because name is a plain char pointer; the result
    // reads like "no column FOO in EMP".
    throw std::out_of_range("no column " + std::string(wanted) + " in " + name);
}

// Searches this schema alone: KOLT3_RUN is found through historySchema() and throws on
// referenceSchema().
const TableDef& SchemaSpec::table(std::string_view wanted) const {
    for (const TableDef& t : tables)
        if (wanted == t.name) return t;
    throw std::out_of_range("no table " + std::string(wanted));
}

// Entries are positional, so a new field in the middle of ColumnDef, TableDef or IndexDef would
// shift the values here. A table without a third value, such as PRF or NOMINA_HIST, has no primary
// key. In KOLT3_EMP_EMPLEADO the trailing false, true mean byteOrder off and asStored on. AUSENCIA
// has two indexes because the file's holds EMPLEADO and FECHA, the server's EMPLEADO alone.
const SchemaSpec& referenceSchema() {
    // Built on the first call, once even if threads race to it, and kept until the program ends,
    // so references into it can be held.
    static const SchemaSpec schema = {
        {
            {"EMP",
             {{"EMPLEADO", code},
              {"APELLIDOS", text},
              {"NOMBRES", text},
              {"F_ANTIGUEDAD", text},
              {"TIPO_NOMINA", code},
              {"ID_ALTERNO", text},
              {"REL_LABORAL", text},
              {"PROCEDIMTO", text},
              {"PORC_RET", real},
              {"FACT_PREST", real},
              {"DATO_EMV", text},
              {"ESTADO", T::PaddedCode},
              {"IND_P_LIQ", integer}},
             "EMPLEADO"},
            {"PRF",
             {{"CLASE_TIMP", text},
              {"EXN_SEM", real},
              {"PRC_OBL", real},
              {"VRB_SLD", integer},
              {"N_VAR_TRAB", integer}}},
            {"VSY",
             {{"SAL_MIN_CONV", real},
              {"SAL_MIN_LEGA", real},
              {"SAL_MIN_EMPR", real},
              {"PORC_SAL_INT", real},
              {"REL_SALIN", text}}},
            {"CPT", {{"CONCEPTO", code}, {"NOMBRE", text}}, "CONCEPTO"},
            {"CPT_PARAM",
             {{"CONCEPTO", code}, {"PARAMETRO", T::NoCaseText}, {"VALOR", text}},
             "CONCEPTO, PARAMETRO"},
            {"AGRUPACION", {{"AGRUPACION", code}, {"CONCEPTO", code}}, "AGRUPACION, CONCEPTO"},
            {"NOMINA_HIST",
             {{"EMPLEADO", code}, {"CONCEPTO", code}, {"FECHA", text}, {"VALOR", real}}},
            {"TABLA_RET",
             {{"CLASE", code},
              {"DESDE_UVT", real},
              {"HASTA_UVT", real},
              {"TASA", real},
              {"RESTA_UVT", real},
              {"SUMA_UVT", real}}},
            {"VALOR_LEGAL", {{"CLAVE", code}, {"ANO", code}, {"VALOR", real}}, "CLAVE, ANO"},
            {"VARIABLE_TRAB",
             {{"EMPLEADO", code}, {"NUMERO", integer}, {"VALOR", real}},
             "EMPLEADO, NUMERO"},
            {"AUSENCIA",
             {{"EMPLEADO", code},
              {"CONCEPTO", code},
              {"TIPO", code},
              {"FECHA", text},
              {"DIAS", real}}},
            {"TNM", {{"TIPO_NOMINA", code}, {"NOMBRE", text}}, "TIPO_NOMINA"},
            {"EMV",
             {{"EMPLEADO", code}, {"VARIABLE", code}, {"VALOR", text}, {"DATO_EMP", text}},
             "EMPLEADO, VARIABLE"},
        },
        {
            {"KOLT3_NOMINA_HIST_EMP_FECHA",
             "NOMINA_HIST",
             {"EMPLEADO", "FECHA"},
             kFileTables | kFileRun | kServer,
             true},
            {"KOLT3_AUSENCIA_EMP_FECHA", "AUSENCIA", {"EMPLEADO", "FECHA"}, kFileTables | kFileRun},
            {"KOLT3_AUSENCIA_EMP", "AUSENCIA", {"EMPLEADO"}, kServer},
            {"KOLT3_VARIABLE_TRAB_EMP",
             "VARIABLE_TRAB",
             {"EMPLEADO", "NUMERO"},
             kFileRun | kServer},
            {"KOLT3_EMV_EMP_VARIABLE", "EMV", {"EMPLEADO", "VARIABLE"}, kFileRun | kServer},
            {"KOLT3_CPT_PARAM_CONCEPTO", "CPT_PARAM", {"CONCEPTO"}, kFileRun | kServer},
            {"KOLT3_EMP_EMPLEADO", "EMP", {"EMPLEADO"}, kFileRun, false, true},
            {"KOLT3_VALOR_LEGAL_CLAVE_ANO", "VALOR_LEGAL", {"CLAVE", "ANO"}, kFileRun | kServer},
            {"KOLT3_TNM_TIPO_NOMINA", "TNM", {"TIPO_NOMINA"}, kFileRun | kServer},
            {"KOLT3_CPT_CONCEPTO", "CPT", {"CONCEPTO"}, kFileRun | kServer},
            {"KOLT3_TABLA_RET_CLASE", "TABLA_RET", {"CLASE"}, kFileTables},
        },
    };
    return schema;
}

// KOLT3_RUN must stay ahead of KOLT3_RUN_EMPLOYEE, whose RUN_ID refers to it, since tables are
// listed in creation order. It gives no primary key text because the RunId type already marks its
// key. The index leaves made at its default, kFileTables | kServer.
const SchemaSpec& historySchema() {
    static const SchemaSpec schema = {
        {
            {"KOLT3_RUN", {{"RUN_ID", T::RunId},   {"KIND", text, true},   {"UNDOES", big},
                           {"STARTED", text},      {"ENDED", text},        {"USER_CODE", text},
                           {"CONCEPT", text},      {"PERIOD_FROM", text},  {"PERIOD_TO", text},
                           {"YEAR", text},         {"MODE", text},         {"DESTINATION", text},
                           {"FILTER", text},       {"COMPANY", text},      {"VERSION", text},
                           {"EXIT_CODE", integer}, {"SELECTED", big},      {"LISTED", big},
                           {"UPDATED", big},       {"CHANGED", big},       {"NOT_CALCULATED", big},
                           {"PASSED_OVER", big},   {"LEFT_ALONE", big},    {"LISTING_FILE", text},
                           {"TRACE_FILE", text},   {"TRACE_START", big},   {"TRACE_END", big},
                           {"TRACE_DIGEST", text}, {"TRACE_WALK_END", big}}},
            {"KOLT3_RUN_EMPLOYEE",
             {{"RUN_ID", big, true, "KOLT3_RUN (RUN_ID)"},
              {"SEQ", big, true},
              {"EMPLEADO", code, true},
              {"NAME", text},
              {"OUTCOME", text, true},
              {"PROCEDURE_BEFORE", text},
              {"PERCENTAGE_BEFORE", real},
              {"PROCEDURE_AFTER", text},
              {"PERCENTAGE_AFTER", real},
              {"CHANGED", integer},
              {"PROCEDURE_LISTED", text},
              {"PERCENTAGE_LISTED", real},
              {"MONTHLY_BASE", real},
              {"BASE_UVT", real},
              {"REASON", text},
              {"LISTING_LINE", text},
              {"TRACE_LINE", big}},
             "RUN_ID, SEQ"},
        },
        {
            {"KOLT3_RUN_EMPLOYEE_EMP", "KOLT3_RUN_EMPLOYEE", {"EMPLEADO", "RUN_ID"}},
        },
    };
    return schema;
}

// asStored is tested first, so KOLT3_EMP_EMPLEADO answers false for EMPLEADO although that column
// is a Code. For KOLT3_NOMINA_HIST_EMP_FECHA, EMPLEADO gives true and FECHA, being Text, false.
// The column is looked up in the table, not in the index's own list, so the caller passes one the
// index has.
bool indexedAsCode(const SchemaSpec& schema, const IndexDef& index, std::string_view column) {
    return !index.asStored && isCode(schema.table(index.table).column(column).type);
}

// With prefix "c." the table CPT gives "c.CONCEPTO, c.NOMBRE".
std::string columnNames(const TableDef& table, std::string_view prefix, bool withRunId) {
    std::string names;
    for (const ColumnDef& c : table.columns) {
        // Goes by type, not by name: RUN_ID is left out for KOLT3_RUN but stays for
        // KOLT3_RUN_EMPLOYEE, where it is a BigInteger the writer must supply.
        if (!withRunId && c.type == ColumnType::RunId) continue;
        // Tests the text so far rather than the position, so skipping the first column leaves no
        // leading comma.
        if (!names.empty()) names += ", ";
        names += prefix;
        names += c.name;
    }
    return names;
}

std::vector<std::string> referenceTableNames() {
    std::vector<std::string> names;
    for (const TableDef& t : referenceSchema().tables) names.emplace_back(t.name);
    return names;
}

}  // namespace kolt3::host
