#include "host/log_lines.h"

#include "host/trace_sink.h"

namespace kolt3::host {

LogMeaning logMeaning(std::string_view line) {
    using namespace log_words;
    const auto holds = [&line](std::string_view words) {
        return line.find(words) != std::string_view::npos;
    };
    if (line.starts_with(kErrorAfterPolicy)) return LogMeaning::ErrorAfterPolicy;
    if (line.starts_with(kToUpdate)) return LogMeaning::ToUpdate;
    if (line.starts_with(kSettledElsewhere)) return LogMeaning::PassedOver;
    if (line.starts_with(kNoPayroll)) return LogMeaning::NotCalculated;
    if (line.starts_with(kEmployee)) {
        line = traceText(line);  // a blank of the padding completes no words
        if (holds(kNotCalculated)) return LogMeaning::NotCalculated;
        if (holds(kRule) && !holds(kOriginalSetting)) return LogMeaning::PassedOver;
    }
    return LogMeaning::Nothing;
}

}  // namespace kolt3::host
