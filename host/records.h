// Record buffers and globals of the host's data library. Texts are
// Windows-1252; the host converts at the database boundary.
#pragma once

#include <cstdint>
#include <string>

#include "base/dates.h"
#include "base/text.h"

namespace kolt3::host {

// Employee master row (file EMP).
struct EmpRecord {
    Text<20> EMPLEADO;
    Text<40> APELLIDOS;
    Text<40> NOMBRES;
    PackedDate F_ANTIGUEDAD;
    std::string TIPO_NOMINA;  // key of TNM
    std::string ID_ALTERNO;   // second identification, passed to O_SALPRO
    std::string Rel_Laboral;
    Text<1> Procedimto;
    double PORC_RET = 0.0;  // withholding percentage
    double Fact_Prest = 0.0;
    std::string DATO_EMV;
    std::string ESTADO;
    std::int32_t IND_P_LIQ = 0;
};

// Policy record (file PRF, first row).
struct PrfRecord {
    std::string Clase_TImp;
    double Exn_Sem = 0.0;
    double Prc_Obl = 0.0;
    std::int16_t Vrb_Sld = 0;
    std::int16_t N_Var_Trab = 0;
};

// System values.
struct VsyRecord {
    double SAL_MIN_CONV = 0.0;
    double SAL_MIN_LEGA = 0.0;
    double SAL_MIN_EMPR = 0.0;
    double Porc_Sal_Int = 0.0;
    std::string Rel_SalIn;
};

// The concept the policy runs for.
struct CptRecord {
    std::string Concepto;
    std::string NOMBRE;
};

// Withholding-table row filled by O_TABIMP (the trace calls its values
// Variable 1, 2 and 3 of the table).
struct TimRecord {
    double ratePercent = 0.0;  // the marginal rate, in percent
    double lessUvt = 0.0;      // UVT to subtract from the base
    double plusUvt = 0.0;      // UVT to add to the tax
};

// Employee variable (file EMV, key EMPLEADO + VARIABLE).
struct EmvRecord {
    VText<20> EMPLEADO;
    VText<20> VARIABLE;
    VText<255> VALOR;
    VText<20> DATO_EMP;
};

// Payroll type (file TNM, key TIPO_NOMINA).
struct TnmRecord {
    std::string TIPO_NOMINA;
    std::string NOMBRE;
};

// Host globals: GLO:, SYF: and the request bytes.
struct Globals {
    std::uint8_t GLOBALREQUEST = 0;
    std::uint8_t GLOBALRESPONSE = 0;

    std::int32_t GLO_FECHA = 0;  // day number
    std::int32_t GLO_HORA = 0;   // time of day
    PackedDate GLO_F_I;
    PackedDate GLO_F_F;
    std::string GLO_FILTRADO;
    std::string GLO_USUARIO;
    Text<40> GLO_TAB_C;
    Text<40> GLO_EMPRESA;
    Text<2> GLO_TIPO_NOM;
    Text<2> GLO_CLASE_NOM;
    Text<4> GLO_ANO;
    Text<2> GLO_MES;
    Text<2> GLO_PRD;

    Text<25> SYF_PROCESO;
    std::string SYF_PROCESO_WEB;
    Text<9> SYF_DESTINO;
    Text<256> SYF_PATHBASE;
    Text<60> SYF_TMPFILE;
    Text<30> SYF_SAVPRINTER;
    VText<30> SYF_GENPRINT;
    std::int16_t SYF_NCOPIAS = 1;
    std::uint8_t SYF_SLCFONT = 0;
    Text<20> SYF_TYPEFACE;
    std::int32_t SYF_FONTSIZE = 0;
    std::int32_t SYF_FONTCOLOR = 0;
    std::int32_t SYF_FONTSTYLE = 0;
    std::uint8_t SYF_LANDSCAPE = 0;
    Text<4> SYF_ANO;
    Text<60> SYF_CNFOPCION;
};

}  // namespace kolt3::host
