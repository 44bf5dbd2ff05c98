// The names of the run parameters the policy reads for its concept, one
// constant each: the readers, the catalog of the command and the demo
// company spell them from here.
#pragma once

namespace kolt3::param {

// The quoted text is what a lookup asks for, so changing it reads another parameter, while
// renaming the constant touches only code. Being inline, each constant is one object however many
// sources include this header.
inline constexpr const char* RetDebug = "RetDebug";
inline constexpr const char* RetDebugEmp = "RetDebugEmp";
inline constexpr const char* RetSemBas = "RetSemBas";
inline constexpr const char* RetSemPen = "RetSemPen";
inline constexpr const char* RetSemPm1Ps1 = "RetSemPm1Ps1";
inline constexpr const char* RetSemPm1Ps2 = "RetSemPm1Ps2";
inline constexpr const char* RetSemPm1Ps3 = "RetSemPm1Ps3";
// CalcContext has no field of this name, nor of RetSemDenP, RetSemDenS or RetSemDenD; its
// denominator fields are numbered PrfDenomina_1 to PrfDenomina_4.
inline constexpr const char* RetSemDenB = "RetSemDenB";
inline constexpr const char* RetDen1Prop = "RetDen1Prop";
inline constexpr const char* RetSemDenP = "RetSemDenP";
inline constexpr const char* RetSemDenS = "RetSemDenS";
inline constexpr const char* RetAgTik = "RetAgTik";
inline constexpr const char* RetAgrupa_2 = "RetAgrupa_2";
inline constexpr const char* RetAgrupa_Int = "RetAgrupa_Int";
inline constexpr const char* RetSemDenD = "RetSemDenD";
inline constexpr const char* RetSinActEMP = "RetSinActEMP";
inline constexpr const char* RetSemPm1Ps4 = "RetSemPm1Ps4";
inline constexpr const char* RettopProc1 = "RettopProc1";
// The parameter's name holds a colon, which a C++ identifier cannot, so the constant has "_" in
// its place. The two spellings are not interchangeable in a lookup.
inline constexpr const char* PRf_NPAG = "PRf:NPAG";
inline constexpr const char* RetAgrupa_Otr = "RetAgrupa_Otr";
inline constexpr const char* RetTipAu = "RetTipAu";
// Begins with Rte, not Ret, as do RteBaseMes and RteTopDias; the spelling is part of the name.
inline constexpr const char* RteAgrup_Cpt_Au = "RteAgrup_Cpt_Au";
// The similar CalcContext field is PrfFechaCorte, with another prefix, whereas PrfFechaCorteE is
// spelled alike in both places.
inline constexpr const char* RetFechaCorte = "RetFechaCorte";
inline constexpr const char* RetSinDivDen = "RetSinDivDen";
inline constexpr const char* RteBaseMes = "RteBaseMes";
inline constexpr const char* RetVlrUVT = "RetVlrUVT";
inline constexpr const char* RteTopDias = "RteTopDias";
inline constexpr const char* Prf_TipCld = "Prf:TipCld";
inline constexpr const char* TopDed = "TopDed";
// Prefix in capitals, unlike "Prf:" and "PRf:" in other names here.
inline constexpr const char* PRF_Vrb_Dep = "PRF:Vrb_Dep";
inline constexpr const char* PrfFechaCorteE = "PrfFechaCorteE";
inline constexpr const char* RetTipDivTik = "RetTipDivTik";
inline constexpr const char* RetDivTik = "RetDivTik";
inline constexpr const char* RetAgBaseTik = "RetAgBaseTik";
inline constexpr const char* RetFactPres = "RetFactPres";
inline constexpr const char* RetSalTopeBas = "RetSalTopeBas";
// One letter apart from RetSalTopeBas, yet a different parameter: CalcContext holds this one as a
// number and the other as text. RetNSalTopeTik and RetSalTopeTik differ the same way.
inline constexpr const char* RetNSalTopeBas = "RetNSalTopeBas";
inline constexpr const char* RetTopTik = "RetTopTik";
inline constexpr const char* RetSalTopeTik = "RetSalTopeTik";
inline constexpr const char* RetNSalTopeTik = "RetNSalTopeTik";
inline constexpr const char* Prf_TipExe = "Prf:TipExe";
inline constexpr const char* RetExcAnt = "RetExcAnt";
inline constexpr const char* RetTopeExn = "RetTopeExn";
// RetTopeExn is the whole beginning of this name, so the two must be told apart by full match.
inline constexpr const char* RetTopeExnUVT = "RetTopeExnUVT";
inline constexpr const char* RetTopeDedObl = "RetTopeDedObl";
// Ends in "Sl", as does PrfAgrup_Cpt_Sl, while the CalcContext fields end in "SL".
inline constexpr const char* PrfAgr_Ded_Sl = "PrfAgr_Ded_Sl";
inline constexpr const char* PrfAgrup_Cpt_Sl = "PrfAgrup_Cpt_Sl";
inline constexpr const char* Prf_VaribSldObl = "Prf:VaribSldObl";
inline constexpr const char* Prf_Fechaini = "Prf:Fechaini";
inline constexpr const char* Prf_Fechafin = "Prf:Fechafin";
inline constexpr const char* Prf_NoVerAnt = "Prf:NoVerAnt";
inline constexpr const char* Prf_SldVlrCero = "Prf:SldVlrCero";
inline constexpr const char* Prf_VerPerAct = "Prf:VerPerAct";
// A separate name from Prf:Fechafin, with one more letter; CalcContext has no field spelled like
// it.
inline constexpr const char* Prf_FechafinN = "Prf:FechafinN";
inline constexpr const char* RetAgrupBaseViv = "RetAgrupBaseViv";
// The similar field in CalcContext is PrfTopViv.
inline constexpr const char* RetTopViv = "RetTopViv";
inline constexpr const char* TopSalud = "TopSalud";
inline constexpr const char* TopDepend = "TopDepend";
inline constexpr const char* PorcDep = "PorcDep";
inline constexpr const char* Ret_DenDep = "Ret:DenDep";
// The overall limit of deductions and exempt income.
inline constexpr const char* RetLimGlbPor = "RetLimGlbPor";
// Works with RetLimGlbPor: the limit applies once either number is above 0.
inline constexpr const char* RetLimGlbUVT = "RetLimGlbUVT";
// Like RetLimGlbOtr, kept as a bool that starts false, so its amounts stay outside the limit
// unless turned on.
inline constexpr const char* RetLimGlbObl = "RetLimGlbObl";
inline constexpr const char* RetLimGlbOtr = "RetLimGlbOtr";

}  // namespace kolt3::param
