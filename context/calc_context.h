// The working record of one run. Every field starts at 0, blank or empty;
// the employee loop resets only the fields it names, so every other field
// keeps the value the previous employee left until a step sets it.
// Names follow the trace labels, with ":" written as "_".
#pragma once

#include <cstdint>
#include <string>

#include "base/picture.h"
#include "base/text.h"

namespace kolt3 {

struct CalcContext {
    // Run control and tracing
    std::uint8_t RetDebug = 0;
    VText<20> RetDebugEmp;
    std::int32_t LOC_MALDEF = 0;
    std::int32_t LOC_NUMEMP = 0;
    VText<10040> LOC_SQLPRF;
    VText<10040> LOC_SQLEMP;

    // Run parameters read by the driver
    Text<4> RetSemBas;
    Text<4> RetSemPen;
    Text<1> RetSemPm1Ps1;
    Text<1> RetSemPm1Ps2;
    Text<1> RetSemPm1Ps3;
    std::int32_t PrfDenomina_1 = 0;
    Text<4> PrfDen1Prop;
    std::int32_t PrfDenomina_2 = 0;
    std::int32_t PrfDenomina_3 = 0;
    std::int32_t PrfDenomina_4 = 0;
    Text<4> RetAgTik;
    Text<4> RetAgrupa_2;
    Text<4> RetAgrupa_Int;
    Text<1> RetSinActEMP;
    Text<1> RetSemPm1Ps4;
    std::int32_t RettopProc1 = 0;
    Text<4> PRf_NPAG;
    Text<4> RetAgrupa_Otr;
    Text<4> RetTipAu;
    Text<4> RteAgrup_Cpt_Au;
    std::int32_t PrfFechaCorte = 0;
    Text<1> RetSinDivDen;
    VText<4> RteBaseMes;
    double RetVlrUVT = 0.0;
    std::int32_t RteTopDias = 0;
    Text<1> Prf_TipCld;
    double TopDed = 0.0;
    std::int16_t PRF_Vrb_Dep = 0;
    std::int32_t PrfFechaCorteE = 0;

    // Period, employee and procedure
    std::int32_t LOC_F_INI = 0;
    std::int32_t LOC_F_FIN = 0;
    double F_I = 0.0;
    std::int32_t LOC_DIASLAB = 0;
    double LOC_DIASPERIODO = 0.0;
    Text<30> LOC_APENMB;
    VText<1> LOC_PROCEDIMTO;
    VText<1> LOC_PROCEDIMTO2;
    Text<4> RetSinActEMPOrg;
    std::int32_t ERR = 0;

    // Listing fields
    PictureText RPT_RFTE_ANT{"@N7.2"};
    PictureText RPT_RFTE_ACT{"@N7.2"};
    PictureText RPT_SALARIO{"@N13.2"};
    PictureText RPT_OTROS_ING{"@N12"};
    PictureText RPT_DED_OBL{"@N12"};
    PictureText RPT_VAR_VIV{"@N12"};
    PictureText RPT_VAR_SAL{"@N12"};
    PictureText RPT_VAR_DEP{"@N12"};
    PictureText RPT_BASESAL{"@N-14.2B"};
    PictureText RPT_SLR_EXN{"@N13.2"};
    PictureText RPT_BASE_GRAVA{"@N15"};
    PictureText RPT_BASE_GRAV{"@N15"};
    PictureText RPT_BASE_GRAVM{"@N15"};
    PictureText RPT_BASE{"@N-14.2B"};
    PictureText FmtDenom_1{"@N7.2"};
    Text<4> GLO_ANO_H;
    Text<2> GLO_MES_H;
    Text<2> GLO_PRD_H;

    // Income bases, bonus and tax table
    double LOC_BASEVLR = 0.0;
    double LOC_ING_BRUT = 0.0;
    double LOC_Otros_Ing = 0.0;
    PictureText FmtAmount15{"@N15"};
    double W_VLR11 = 0.0;
    double W_VLR12 = 0.0;
    double W_VLRAG2 = 0.0;
    double W_OTROING = 0.0;
    double W_VLRAGint = 0.0;
    double W_VLRAGDEV = 0.0;  // shown in traces only; nothing sets it
    std::int32_t SalarioIntegral = 0;
    double PorcPrestacional = 0.0;
    double wDedTIK = 0.0;
    double DivisorTiket = 0.0;
    double wBaseTIK = 0.0;
    double TopBase = 0.0;
    double TopTik = 0.0;
    Text<5> RetTipDivTik;
    Text<4> RetAgBaseTik;
    Text<5> RetFactPres;
    double RetDivTik = 0.0;
    double RetNSalTopeBas = 0.0;
    double RetTopTik = 0.0;
    double RetNSalTopeTik = 0.0;
    Text<20> RetSalTopeBas;
    Text<20> RetSalTopeTik;
    double wBaseconvertir = 0.0;
    double BaseTabla = 0.0;
    double TasaMarginal = 0.0;
    double DescuentoUVT = 0.0;
    double AdicionUVT = 0.0;
    double Impuesto = 0.0;
    double Tarifa = 0.0;
    std::int32_t w_TImp = 0;

    // Denominators, absences and exempt income
    double Denom_1 = 0.0;
    double Denom_2 = 0.0;
    double Denom_3 = 0.0;
    double Denom_4 = 0.0;
    double Denom11 = 0.0;
    double Denom12 = 0.0;
    double Denom21 = 0.0;
    double Denom22 = 0.0;
    std::int32_t DIASDEN1 = 0;
    std::int32_t DIASDEN2 = 0;
    std::int32_t DIASDEN3 = 0;
    std::int32_t DIASDEN4 = 0;
    double DENOMG = 0.0;
    double FechaFinal = 0.0;
    double DIAS = 0.0;
    double Meses = 0.0;
    double Denombase11 = 0.0;
    double Denombase21 = 0.0;
    std::uint8_t LOC_MOVDEN = 0;
    std::int32_t DiaAus = 0;
    double wDiaAus = 0.0;
    std::int32_t moverden3 = 0;
    double RetTopeExn = 0.0;
    double RetTopeExnUVT = 0.0;  // the monthly cap in UVT as read; 0 or less: 240
    double PrfTopeExn1 = 0.0;
    double PrfTopeExn2 = 0.0;
    double RetVlrUVT1 = 0.0;
    double PrfRetExcAnt = 0.0;
    Text<15> Prf_TipExe;
    std::string RetTpTopeExn;  // shown in a trace only; nothing sets it
    double wPrcExn = 0.0;
    double wPrcExn11 = 0.0;
    double wPrcExn12 = 0.0;
    double DenomExc1 = 0.0;
    double DenomExc2 = 0.0;
    double MesesExc1 = 0.0;
    double SalExcento = 0.0;

    // Deductions
    double wDedObl = 0.0;
    double wDedObl11 = 0.0;
    double wDedObl12 = 0.0;
    double BASEVLR = 0.0;
    double TopeDeducObl = 0.0;
    double MxmObl11 = 0.0;
    double MxmObl12 = 0.0;
    Text<1> RetTopeDedObl;
    double wDed = 0.0;
    double wDed11 = 0.0;
    double wDed12 = 0.0;
    double wDedsld = 0.0;
    Text<4> PrfAgr_Ded_SL;
    Text<4> PrfAgrup_Cpt_SL;
    Text<35> Prf_VaribSldObl;
    Text<5> Prf_SldVlrCero;
    Text<4> Prf_VerPerAct;
    Text<5> Prf_NoVerAnt;
    std::int32_t Prf_Fechaini = 0;
    std::int32_t Prf_FechainiO = 0;
    std::int32_t Prf_Fechafin = 0;
    double FechainiReal = 0.0;
    std::uint8_t LOC_MOVDENSAL = 0;
    double DedViv = 0.0;
    double DedSld = 0.0;
    double DedDep = 0.0;
    double TopDepend = 0.0;
    double PorcDep = 0.0;
    Text<4> Ret_DenDep;
    double PrfTopViv = 0.0;
    Text<4> RetAgrupBaseViv;
    double wVivieda = 0.0;
    double TopSalud = 0.0;

    // The overall limit of deductions and exempt income, as read for the
    // employee; no limit unless one of the two numbers is above 0.
    double RetLimGlbPor = 0.0;
    double RetLimGlbUVT = 0.0;
    bool RetLimGlbObl = false;  // the mandatory-deduction grouping counts inside
    bool RetLimGlbOtr = false;  // the other income counts inside

    // Payroll type whose TNM record the buffer holds after a successful
    // lookup (the absence review looks a type up only when it changes).
    bool tnmLoaded = false;
    std::string tnmLoadedType;
};

}  // namespace kolt3
