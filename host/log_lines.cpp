#include "host/log_lines.h"

#include "host/trace_sink.h"

namespace kolt3::host {

namespace {

// Every line of the trace passes here: its first two characters turn
// nearly all of them away without a comparison (the words have more).
bool startsWith(std::string_view line, std::string_view words) {
    return line.size() >= words.size() && line[0] == words[0] && line[1] == words[1] &&
           line.starts_with(words);
}
static_assert(log_words::kEmployee.size() >= 2 && log_words::kNoPayroll.size() >= 2 &&
              log_words::kErrorAfterPolicy.size() >= 2 && log_words::kToUpdate.size() >= 2 &&
              log_words::kSettledElsewhere.size() >= 2);

}  // namespace

LogMeaning logMeaning(std::string_view line) {
    using namespace log_words;
    const auto holds = [&line](std::string_view words) {
        return line.find(words) != std::string_view::npos;
    };
    if (startsWith(line, kErrorAfterPolicy)) return LogMeaning::ErrorAfterPolicy;
    if (startsWith(line, kToUpdate)) return LogMeaning::ToUpdate;
    if (startsWith(line, kSettledElsewhere)) return LogMeaning::PassedOver;
    if (startsWith(line, kNoPayroll)) return LogMeaning::NotCalculated;
    if (startsWith(line, kEmployee)) {
        line = traceText(line);  // a blank of the padding completes no words
        if (holds(kNotCalculated)) return LogMeaning::NotCalculated;
        if (holds(kRule) && !holds(kOriginalSetting)) return LogMeaning::PassedOver;
    }
    return LogMeaning::Nothing;
}

}  // namespace kolt3::host
