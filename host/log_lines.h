// The words of the trace lines that say how an employee ended. The policy
// writes its lines with them and the run recorder reads the lines back with
// them, so a line is reworded in one place.
#pragma once

#include <string_view>

namespace kolt3::host {

namespace log_words {
// " Empleado CODE no calculado: ...": a log line of an employee not
// calculated (a divisor in zero, a value that is not finite).
inline constexpr std::string_view kEmployee = " Empleado ";
inline constexpr std::string_view kNotCalculated = " no calculado: ";
// "Empleado sin acumulado CODE NAME": no payroll in the period.
inline constexpr std::string_view kNoPayroll = "Empleado sin acumulado ";
// " ERR# Despues de politica N ...": the policy ended with an error.
inline constexpr std::string_view kErrorAfterPolicy = " ERR# Despues de politica ";
// " PARA ACTUALIZAR EMP RetSinActEMP ...": the traced line before the
// update, which says why a record is not written back.
inline constexpr std::string_view kToUpdate = " PARA ACTUALIZAR EMP";
// " Empleado CODE RetSemPm1Ps4 R ...": the employee's procedure-1 rule; the
// log line of one passed over by rule "S" lacks the original setting that
// the traced line of every employee carries.
inline constexpr std::string_view kRule = " RetSemPm1Ps4 ";
inline constexpr std::string_view kOriginalSetting = " RetSinActEMPOrg ";
// " Calculo lo realizado por Npag S": payroll settled elsewhere.
inline constexpr std::string_view kSettledElsewhere = " Calculo lo realizado por Npag ";
}  // namespace log_words

// What a trace line says of the employee in progress.
enum class LogMeaning {
    Nothing,
    NotCalculated,     // why it was not calculated
    ErrorAfterPolicy,  // the policy's error, when no reason came before
    ToUpdate,          // why its record may not be written back
    PassedOver,        // why it was passed over
};

// The line may be a trace record with its trailing blanks.
LogMeaning logMeaning(std::string_view line);

}  // namespace kolt3::host
