// The EMP and PRF columns a database host knows, how a selected row fills
// the records, and the UPDATE that writes back what a put changed. Shared
// by the database hosts; each gives its own way of reading one column.
//
// A row (the Row of the templates) reads its column c with text(c) (the
// stored UTF-8 text, empty for NULL), day(c) (the day of an ISO date, none
// when it is not one), real(c) and whole(c).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/dates.h"
#include "base/text.h"
#include "host/engine/database_core.h"
#include "host/engine/selection_spool.h"
#include "host/records.h"

namespace kolt3::host {

enum class EmpField {
    EMPLEADO,
    APELLIDOS,
    NOMBRES,
    F_ANTIGUEDAD,
    TIPO_NOMINA,
    ID_ALTERNO,
    REL_LABORAL,
    PROCEDIMTO,
    PORC_RET,
    FACT_PREST,
    DATO_EMV,
    ESTADO,
    IND_P_LIQ
};

// The field a selected column fills, by the column's name without regard
// to case; none for a column EMP does not have.
std::optional<EmpField> empField(const char* columnName);

// A value to store: NULL, a UTF-8 text, a real or a whole number.
using DbValue = std::variant<std::monostate, std::string, double, std::int64_t>;

// UPDATE EMP SET <changed> = <mark>1, ... WHERE EMPLEADO = <mark>n for the
// fields whose buffer differs from the row as read: a text shown with "?"
// for a character outside the code page never replaces the stored
// original. values hold the changed fields' values (the key is not among
// them); fields names them by number ("_0_8"). No values: nothing changed.
struct EmpUpdate {
    std::string sql;
    std::vector<DbValue> values;
    std::string fields;
};
EmpUpdate empUpdate(const EmpRecord& now, const EmpRecord& was, char mark);

// Whether the put changed the employee's code, the row's key.
bool empKeyChanged(const EmpRecord& now, const EmpRecord& was);

template <typename Row> void readEmpField(EmpRecord& r, EmpField field, const Row& q, int c) {
    switch (field) {
        case EmpField::EMPLEADO: r.EMPLEADO = fromDb(q.text(c)); break;
        case EmpField::APELLIDOS: r.APELLIDOS = fromDb(q.text(c)); break;
        case EmpField::NOMBRES: r.NOMBRES = fromDb(q.text(c)); break;
        case EmpField::F_ANTIGUEDAD: r.F_ANTIGUEDAD = dayToPacked(q.day(c).value_or(0)); break;
        case EmpField::TIPO_NOMINA: r.TIPO_NOMINA = fromDb(q.text(c)); break;
        case EmpField::ID_ALTERNO: r.ID_ALTERNO = fromDb(q.text(c)); break;
        case EmpField::REL_LABORAL: r.Rel_Laboral = fromDb(q.text(c)); break;
        case EmpField::PROCEDIMTO: r.Procedimto = fromDb(q.text(c)); break;
        case EmpField::PORC_RET: r.PORC_RET = q.real(c); break;
        case EmpField::FACT_PREST: r.Fact_Prest = q.real(c); break;
        case EmpField::DATO_EMV: r.DATO_EMV = fromDb(q.text(c)); break;
        case EmpField::ESTADO: r.ESTADO = fromDb(q.text(c)); break;
        case EmpField::IND_P_LIQ: r.IND_P_LIQ = q.whole(c); break;
    }
}

// A selected EMP row: the fields of its columns (by fields, from
// empField()); the key is the first EMPLEADO as stored.
template <typename Row>
SelectedEmployee readEmpRow(const std::vector<std::optional<EmpField>>& fields, const Row& q) {
    SelectedEmployee row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i]) continue;
        const int c = static_cast<int>(i);
        readEmpField(row.stored, *fields[i], q, c);
        if (*fields[i] == EmpField::EMPLEADO && !row.key) row.key = std::string(q.text(c));
    }
    return row;
}

// A PRF column of the policy's selection into r, by its name; other
// columns are passed over.
template <typename Row> void readPrfColumn(PrfRecord& r, const char* name, const Row& q, int c) {
    if (name == nullptr) return;
    if (sameTextNoCase(name, "CLASE_TIMP")) r.Clase_TImp = fromDb(q.text(c));
    else if (sameTextNoCase(name, "EXN_SEM")) r.Exn_Sem = q.real(c);
    else if (sameTextNoCase(name, "PRC_OBL")) r.Prc_Obl = q.real(c);
    else if (sameTextNoCase(name, "VRB_SLD")) r.Vrb_Sld = static_cast<std::int16_t>(q.whole(c));
    else if (sameTextNoCase(name, "N_VAR_TRAB"))
        r.N_Var_Trab = static_cast<std::int16_t>(q.whole(c));
}

}  // namespace kolt3::host
