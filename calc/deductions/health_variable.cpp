#include "calc/deductions/health_variable.h"

#include <string>

#include "base/number_text.h"
#include "base/text.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// The error state of the last file operation, taken right after it: the
// lines that show it are appended later, and an append resets the state.
struct FileError {
    std::string text;
    std::string file;
    int code = 0;
    bool failed() const { return code != 0 || !text.empty(); }
};

FileError lastError(host::Host& h) {
    return {h.data.errorText(), h.data.fileInError(), h.data.errorCode()};
}

// Clears the EMV buffer and sets its key: the employee and the variable name
// without trailing blanks, cut to 20 characters.
void setEmvKey(const CalcContext& c, host::Host& h) {
    h.data.clear(host::File::EMV);
    host::EmvRecord& emv = h.data.emv();
    emv.EMPLEADO = h.data.emp().EMPLEADO.trimmed();
    emv.VARIABLE = c.Prf_VaribSldObl.trimmed();
}

void addVariable(const CalcContext& c, host::Host& h) {
    setEmvKey(c, h);
    host::EmvRecord& emv = h.data.emv();
    emv.DATO_EMP = h.data.emp().DATO_EMV;
    emv.VALOR = plainNumber(c.wDedsld);
    h.data.add(host::File::EMV);
    const FileError e = lastError(h);
    if (e.failed()) logDirect(h, " en add ERROR ", e.text, " ", e.file, " ", e.code);
    traceDirect(c, h, " ADD EMPV ", h.data.emp().EMPLEADO, " VALOR SALUD ", c.wDedsld, " ERROR ",
                e.text, " ", e.file, " RetSinActEMP ", c.RetSinActEMP);
}

// Only the value changes; the stored record keeps its other fields.
void putVariable(const CalcContext& c, host::Host& h) {
    h.data.emv().VALOR = plainNumber(c.wDedsld);
    h.data.put(host::File::EMV);
    const FileError e = lastError(h);
    if (e.failed()) logDirect(h, " en Put ERROR ", e.text, " ", e.file, " ", e.code);
    traceDirect(c, h, " PUT EMPV ", h.data.emp().EMPLEADO, " VALOR SALUD ", c.wDedsld,
                " RetSinActEMP ", c.RetSinActEMP);
}

}  // namespace

void ACTUALIZA_VARI(CalcContext& c, host::Host& h) {
    trace(c, h, " INICIA ACTUALIZA_VARI Despues Deduciones Salud ", c.wDedsld, " Prf:VaribSldObl ",
          c.Prf_VaribSldObl, " RetSinActEMP ", c.RetSinActEMP);
    if (c.Prf_VaribSldObl.blank()) return;
    if (upper(c.RetSinActEMP.trimmed()) == "S") {
        trace(c, h,
              " No graba Variable de empleado para Salud porque no es permitido actualizar "
              "RetSinActEMP ",
              c.RetSinActEMP);
        return;
    }
    setEmvKey(c, h);
    h.data.get(host::File::EMV);
    // Any failed get counts as a missing record.
    if (lastError(h).failed()) addVariable(c, h);
    else putVariable(c, h);
    traceDirect(c, h, " FIN ACTUALIZA_VARI EMPLEADO ", h.data.emp().EMPLEADO, " VALOR SALUD ",
                c.wDedsld, " Prf:VaribSldObl ", c.Prf_VaribSldObl, " RetSinActEMP ",
                c.RetSinActEMP);
}

}  // namespace kolt3
