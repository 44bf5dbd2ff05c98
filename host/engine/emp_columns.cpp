/*
 * Ties EMP column names to EmpField values and builds the UPDATE that writes back a changed
 * employee row. One table, empColumns, serves both jobs: empField() searches it by name, and
 * empUpdate() walks it in order, asking empChange() for each field's new value. A field equal to
 * the row as read gives no value and stays out of the statement. empKeyChanged() puts the same
 * question for the key alone.
 */
#include "host/engine/emp_columns.h"

namespace kolt3::host {

namespace {

struct EmpColumn {
    const char* name;
    EmpField field;
};

// The order here is the order of the SET list, and so of the marks and the values bound to them. A
// field without an entry could be neither found by name nor written back.
constexpr EmpColumn empColumns[] = {
    {"EMPLEADO", EmpField::EMPLEADO},       {"APELLIDOS", EmpField::APELLIDOS},
    {"NOMBRES", EmpField::NOMBRES},         {"F_ANTIGUEDAD", EmpField::F_ANTIGUEDAD},
    {"TIPO_NOMINA", EmpField::TIPO_NOMINA}, {"ID_ALTERNO", EmpField::ID_ALTERNO},
    {"REL_LABORAL", EmpField::REL_LABORAL}, {"PROCEDIMTO", EmpField::PROCEDIMTO},
    {"PORC_RET", EmpField::PORC_RET},       {"FACT_PREST", EmpField::FACT_PREST},
    {"DATO_EMV", EmpField::DATO_EMV},       {"ESTADO", EmpField::ESTADO},
    {"IND_P_LIQ", EmpField::IND_P_LIQ},
};

// A day of zero or less stands for no date and is stored as NULL rather than as a text.
DbValue dateValue(PackedDate date) {
    const std::int32_t day = packedToDay(date);
    if (day <= 0) return std::monostate{};
    return dayToIso(day);
}

// Trailing blanks alone are not a change, as both sides are trimmed for the comparison; toDb()
// still gets the text untrimmed.
std::optional<DbValue> textChange(std::string_view now, std::string_view was) {
    if (rtrim(now) == rtrim(was)) return std::nullopt;
    return toDb(now);
}

// The comparison is exact, with no tolerance: a value nobody touched is still the same double, and
// any other difference is written.
std::optional<DbValue> realChange(double now, double was) {
    if (now == was) return std::nullopt;
    return now;
}

// The value to write for a field whose buffer differs from the row as
// read; nothing for a field left as it was.
std::optional<DbValue> empChange(EmpField field, const EmpRecord& now, const EmpRecord& was) {
    switch (field) {
        case EmpField::EMPLEADO: return textChange(now.EMPLEADO, was.EMPLEADO);
        case EmpField::APELLIDOS: return textChange(now.APELLIDOS, was.APELLIDOS);
        case EmpField::NOMBRES: return textChange(now.NOMBRES, was.NOMBRES);
        case EmpField::F_ANTIGUEDAD:
            if (now.F_ANTIGUEDAD == was.F_ANTIGUEDAD) return std::nullopt;
            return dateValue(now.F_ANTIGUEDAD);
        case EmpField::TIPO_NOMINA: return textChange(now.TIPO_NOMINA, was.TIPO_NOMINA);
        case EmpField::ID_ALTERNO: return textChange(now.ID_ALTERNO, was.ID_ALTERNO);
        case EmpField::REL_LABORAL: return textChange(now.Rel_Laboral, was.Rel_Laboral);
        case EmpField::PROCEDIMTO: return textChange(now.Procedimto, was.Procedimto);
        case EmpField::PORC_RET: return realChange(now.PORC_RET, was.PORC_RET);
        case EmpField::FACT_PREST: return realChange(now.Fact_Prest, was.Fact_Prest);
        case EmpField::DATO_EMV: return textChange(now.DATO_EMV, was.DATO_EMV);
        case EmpField::ESTADO: return textChange(now.ESTADO, was.ESTADO);
        case EmpField::IND_P_LIQ:
            if (now.IND_P_LIQ == was.IND_P_LIQ) return std::nullopt;
            // The cast selects the whole-number alternative of DbValue.
            return static_cast<std::int64_t>(now.IND_P_LIQ);
    }
    return std::nullopt;
}

}  // namespace

std::optional<EmpField> empField(const char* columnName) {
    if (columnName == nullptr) return std::nullopt;
    for (const auto& c : empColumns)
        if (sameTextNoCase(columnName, c.name)) return c.field;
    return std::nullopt;
}

// With mark '$' and only APELLIDOS and PORC_RET changed, sql is "UPDATE EMP SET APELLIDOS = $1,
// PORC_RET = $2 WHERE EMPLEADO = $3" and fields is "_1_8". The caller binds the key after the
// values, and must look at values first: when it is empty the SET list is empty too and there is
// nothing to run.
EmpUpdate empUpdate(const EmpRecord& now, const EmpRecord& was, char mark) {
    EmpUpdate update;
    update.sql = "UPDATE EMP SET ";
    for (const auto& column : empColumns) {
        auto value = empChange(column.field, now, was);
        if (!value) continue;
        if (!update.values.empty()) update.sql += ", ";
        // Stored before the mark is written, so that the new size is the mark's number, counted
        // from 1; the comma test above needs the size from before.
        update.values.push_back(std::move(*value));
        update.sql +=
            std::string(column.name) + " = " + mark + std::to_string(update.values.size());
        update.fields += "_" + std::to_string(static_cast<int>(column.field));
    }
    update.sql +=
        " WHERE EMPLEADO = " + std::string(1, mark) + std::to_string(update.values.size() + 1);
    return update;
}

bool empKeyChanged(const EmpRecord& now, const EmpRecord& was) {
    return empChange(EmpField::EMPLEADO, now, was).has_value();
}

}  // namespace kolt3::host
