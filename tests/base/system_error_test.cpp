/*
 * Checks that common system errors give a Spanish sentence, and that another one gives the
 * system's own message followed by its number.
 */
#include "base/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace kolt3 {
namespace {

TEST(SystemErrorText, TheErrorsOfWritingAFileInSpanishAndAnyOtherWithItsNumber) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {ENOENT, "no existe el archivo o la carpeta"},
        {EACCES, "permiso denegado"},
        {EPERM, "permiso denegado"},
        {ENOSPC, "el disco está lleno"},
        {EROFS, "el sistema de archivos es de solo lectura"},
        {ENOTDIR, "una parte de la ruta no es una carpeta"},
        {ECONNREFUSED, "la conexión fue rechazada"},
        {EHOSTDOWN, "el servidor no está disponible"},
    };
    for (const auto& c : cases) EXPECT_EQ(systemErrorText(c.number), c.text) << c.number;
    // The wording of strerror differs between platforms, so the expected text is built at run time
    // instead of being written out.
    EXPECT_EQ(systemErrorText(EDOM),
              std::string(std::strerror(EDOM)) + " (error " + std::to_string(EDOM) + ")");
}

}  // namespace
}  // namespace kolt3
