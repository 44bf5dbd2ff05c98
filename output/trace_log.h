// The trace file: the trace writer, traced steps and log lines, the trace
// flag's life during a run and the run and employee header lines.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/number_text.h"
#include "base/picture.h"
#include "base/text.h"
#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// Pieces of a trace line that need more than their plain text.
struct D6 {
    double day;
};  // a (real) date as @D6.
struct Pic {
    double value;
    const char* picture;
};  // a number in a picture
struct Trim {
    std::string_view text;
};  // a text without trailing blanks

namespace trace_detail {
inline void put(std::string& l, const char* s) { l += s; }
inline void put(std::string& l, std::string_view s) { l += s; }
inline void put(std::string& l, const std::string& s) { l += s; }
template <std::size_t N> void put(std::string& l, const Text<N>& t) { l += t.str(); }
template <std::size_t N> void put(std::string& l, const VText<N>& t) { l += t.str(); }
inline void put(std::string& l, const PictureText& p) { l += p.text(); }
inline void put(std::string& l, double v) { appendPlainNumber(l, v); }
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, char>) void put(std::string& l, I v) {
    appendPlainNumber(l, static_cast<std::int64_t>(v));
}
void put(std::string& l, D6 d);
void put(std::string& l, Pic p);
inline void put(std::string& l, Trim t) { l += rtrim(t.text); }

// The buffer a traced step builds its line in: each piece is written in
// place once room for the most it can take is made, so a line costs no text
// of its own and a literal is copied without a call.
class LineBuffer {
public:
    LineBuffer();
    void clear() { at_ = data_.get(); }
    // Where up to n characters can be written; advance() takes them.
    char* room(std::size_t n) {
        if (n > static_cast<std::size_t>(end_ - at_)) grow(n);
        return at_;
    }
    void advance(char* to) { at_ = to; }
    void add(const char* s, std::size_t n) {
        if (n == 0) return;  // an empty piece may have no characters at all
        std::memcpy(room(n), s, n);
        at_ += n;
    }
    void add(std::string_view s) { add(s.data(), s.size()); }
    std::string_view text() const {
        return {data_.get(), static_cast<std::size_t>(at_ - data_.get())};
    }

private:
    void grow(std::size_t n);
    std::unique_ptr<char[]> data_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

inline void put(LineBuffer& l, const char* s) { l.add(s, std::strlen(s)); }
inline void put(LineBuffer& l, std::string_view s) { l.add(s); }
inline void put(LineBuffer& l, const std::string& s) { l.add(s); }
template <std::size_t N> void put(LineBuffer& l, const Text<N>& t) { l.add(t.str()); }
template <std::size_t N> void put(LineBuffer& l, const VText<N>& t) { l.add(t.str()); }
inline void put(LineBuffer& l, const PictureText& p) { l.add(p.text()); }
inline void put(LineBuffer& l, double v) {
    l.advance(writePlainNumber(v, l.room(kPlainNumberSize)));
}
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, char>) void put(LineBuffer& l, I v) {
    constexpr std::size_t kDigits = 24;
    char* const at = l.room(kDigits);
    l.advance(std::to_chars(at, at + kDigits, static_cast<std::int64_t>(v)).ptr);
}
void put(LineBuffer& l, D6 d);
void put(LineBuffer& l, Pic p);
inline void put(LineBuffer& l, Trim t) { l.add(rtrim(t.text)); }
// A piece of another type, with its own put for a text.
template <class P>
requires(!std::is_arithmetic_v<P> && requires(std::string & s, const P& p) {
    put(s, p);
}) void put(LineBuffer& l, const P& piece) {
    std::string text;
    put(text, piece);
    l.add(text);
}

// The line buffer of the thread, kept from line to line. A line built in
// it is handed on (and copied into the trace record) before the next one.
LineBuffer& lineBuffer();
template <class... P> std::string_view bufferedLine(const P&... pieces) {
    LineBuffer& line = lineBuffer();
    line.clear();
    (put(line, pieces), ...);
    return line.text();
}
}  // namespace trace_detail

// Most trace lines are shorter than this.
inline constexpr std::size_t kLineReserve = 256;

// Joins the pieces of a line in order.
template <class... P> std::string joinLine(const P&... pieces) {
    using trace_detail::put;  // pieces of other types bring their own put
    std::string line;
    line.reserve(kLineReserve);  // one allocation for a line of usual length
    (put(line, pieces), ...);
    return line;
}

// Appends a line through the trace writer: after a failed append, web mode
// appends the error line once more, an interactive run shows a stop prompt.
void writeTrace(host::Host& h, std::string_view line);
// Appends a line directly, without the writer's failure handling.
void appendTraceDirect(host::Host& h, std::string_view line);

// A traced step: nothing is built while tracing is off.
template <class... P> void trace(const CalcContext& c, host::Host& h, const P&... pieces) {
    if (c.RetDebug == 0) return;
    writeTrace(h, trace_detail::bufferedLine(pieces...));
}
// A traced step appended directly.
template <class... P> void traceDirect(const CalcContext& c, host::Host& h, const P&... pieces) {
    if (c.RetDebug == 0) return;
    appendTraceDirect(h, trace_detail::bufferedLine(pieces...));
}
// A log line, written whatever the flag, through the writer.
template <class... P> void logLine(host::Host& h, const P&... pieces) {
    writeTrace(h, trace_detail::bufferedLine(pieces...));
}
// A log line appended directly.
template <class... P> void logDirect(host::Host& h, const P&... pieces) {
    appendTraceDirect(h, trace_detail::bufferedLine(pieces...));
}

// Run header lines (when the flag is on after reading "RetDebug"), then the
// switch for a traced employee.
void writeRunHeader(const CalcContext& c, host::Host& h);
void switchOnForTracedEmployee(CalcContext& c);
// Employee header lines 1 and 2, with the flag as the previous employee left it.
void writeEmployeeHeader(const CalcContext& c, host::Host& h);
// Employee trace switching: off when an employee is traced, on for it.
void switchOffForEmployee(CalcContext& c);
void switchOnForEmployee(CalcContext& c, host::Host& h);
// The line that starts an employee's trace: the name, the seniority date
// and the end of the period.
void writeEmployeeStartLine(const CalcContext& c, host::Host& h);

}  // namespace kolt3
