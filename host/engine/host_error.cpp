/*
 * Builds the errors that hosts leave as their state, pairing each code with its fixed Spanish text
 * and the file concerned.
 */
#include "host/engine/host_error.h"

#include <utility>

namespace kolt3::host {

HostError notFound(File file, std::string message) {
    return {ErrorCode::NotFound, "Registro no encontrado", file, std::move(message)};
}

HostError duplicateKey(File file) { return {ErrorCode::Duplicate, "Registro duplicado", file, ""}; }

HostError writeError(File file, std::string message) {
    return {ErrorCode::Write, "Error de escritura", file, std::move(message)};
}

HostError readError(File file, std::string message) {
    return {ErrorCode::Read, "Error de lectura", file, std::move(message)};
}

HostError sqlError(File file, std::string message) {
    return {ErrorCode::Sql, "Error de SQL", file, std::move(message)};
}

// There is no message from the data source, since the operation is refused before reaching it.
HostError badOperation(File file) {
    return {ErrorCode::BadOperation, "Operación no permitida", file, ""};
}

// column must not be null, as it is appended to a string.
std::string missingKeyColumn(const char* column) {
    return std::string("la selección no tiene la columna ") + column;
}

}  // namespace kolt3::host
