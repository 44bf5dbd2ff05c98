/*
 * Builds the texts of the calculation's trace and writes them as RRU records. Values are put
 * either onto a string or into a growing buffer kept for each thread; writeTrace stores a finished
 * line and deals with a failure to do so. The remaining functions write the run's and the
 * employees' opening lines and set RetDebug, the switch that can limit the trace to one employee.
 */
#include "output/trace_log.h"

#include <algorithm>
#include <cstring>

#include "base/dates.h"
#include "context/web_mode.h"
#include "host/host.h"

namespace kolt3 {

namespace trace_detail {
void put(std::string& l, D6 d) { l += formatDate(truncateWhole(d.day)); }
void put(std::string& l, Pic p) { l += format(p.value, p.picture); }

namespace {
// Most trace lines are shorter than this.
constexpr std::size_t kLineRoom = 1024;
}  // namespace

// The initialisers build on each other, so the class must declare data_ before at_ and at_ before
// end_: members are initialised in the order of declaration.
LineBuffer::LineBuffer() : data_(new char[kLineRoom]), at_(data_.get()), end_(at_ + kLineRoom) {}

void LineBuffer::grow(std::size_t n) {
    const std::size_t used = static_cast<std::size_t>(at_ - data_.get());
    // Doubles the block, or takes the exact need when that is more: with 1000 of 1024 bytes used,
    // 100 more give 2048, while 5000 more give 6000.
    const std::size_t size = std::max(2 * static_cast<std::size_t>(end_ - data_.get()), used + n);
    std::unique_ptr<char[]> larger(new char[size]);
    std::memcpy(larger.get(), data_.get(), used);
    // The old block is freed here, so both pointers are set anew into the larger one; a pointer
    // into the buffer taken before a grow is no longer valid.
    data_ = std::move(larger);
    at_ = data_.get() + used;
    end_ = data_.get() + size;
}

void put(LineBuffer& l, D6 d) { l.advance(writeDate(truncateWhole(d.day), l.room(kDateSize))); }
void put(LineBuffer& l, Pic p) { l.add(format(p.value, p.picture)); }

// Each call on a thread returns the same buffer, with whatever room it has grown to. Only one line
// can be built in it at a time.
LineBuffer& lineBuffer() {
    thread_local LineBuffer line;
    return line;
}
}  // namespace trace_detail

void appendTraceDirect(host::Host& h, std::string_view line) {
    h.data.rru() = line;
    h.data.append(host::File::RRU);
}

void writeTrace(host::Host& h, std::string_view line) {
    appendTraceDirect(h, line);
    const std::string error = h.data.errorText();
    if (error.empty()) return;
    // Joined before anything else is written, so that the message describes the failed append and
    // not the second try below.
    const std::string failure = joinLine(error, " RRU ", h.data.dataSourceMessage());
    if (isWebMode(h.data.globals())) {
        // The failed line is lost; the error line gets one more try.
        appendTraceDirect(h, failure);
    } else {
        // Outside web mode the failure goes to a prompt instead of the trace.
        h.runtime.stopPrompt(failure);
    }
}

void writeRunHeader(const CalcContext& c, host::Host& h) {
    trace(c, h,
          " ------------------INICIA CALCULO SEMESTRAL DE LA RETENCION EN LA FUENTE VERSION 2012 "
          "-----------------------------------");
    trace(c, h, " Version ", Trim{h.data.globals().SYF_CNFOPCION});
}

// With RetDebugEmp blank, this and switchOffForEmployee leave RetDebug as it was. With an employee
// named, this turns the trace on, switchOffForEmployee turns it off and switchOnForEmployee turns
// it on again for that employee alone, so for each employee the switch-off must come before the
// switch-on.
void switchOnForTracedEmployee(CalcContext& c) {
    if (!c.RetDebugEmp.blank()) c.RetDebug = 1;
}

void writeEmployeeHeader(const CalcContext& c, host::Host& h) {
    const host::Globals& g = h.data.globals();
    trace(c, h, " ------------------------------------INICIA CALCULO EMPLEADO ",
          Trim{h.data.emp().EMPLEADO}, "---------------------------------------------");
    trace(c, h, " RetDebugEmp ", Trim{c.RetDebugEmp}, " LOC:F_FIN ", D6{double(c.LOC_F_FIN)},
          " GLO:F_F ", D6{double(packedToDay(g.GLO_F_F))});
}

void switchOffForEmployee(CalcContext& c) {
    if (!c.RetDebugEmp.blank()) c.RetDebug = 0;
}

void switchOnForEmployee(CalcContext& c, host::Host& h) {
    if (sameText(c.RetDebugEmp, h.data.emp().EMPLEADO)) c.RetDebug = 1;
}

void writeEmployeeStartLine(const CalcContext& c, host::Host& h) {
    const host::EmpRecord& e = h.data.emp();
    trace(c, h, " ****************Para la Politica KOLT2  Inicia Debug para ", Trim{e.APELLIDOS},
          " ", Trim{e.NOMBRES}, " EMP:F_ANTIGUEDAD ", D6{double(packedToDay(e.F_ANTIGUEDAD))},
          " LOC:F_FIN ", D6{double(c.LOC_F_FIN)});
}

}  // namespace kolt3
