/*
 * Turns an errno value into a Spanish phrase through a single switch, where numbers that come to
 * the same thing for the reader share a phrase: EACCES and EPERM both give "permiso denegado". A
 * number the switch does not name drops out of it to the C library's own text.
 */
#include "base/system_error.h"

#include <cerrno>
#include <cstring>

namespace kolt3 {

std::string systemErrorText(int errorNumber) {
    switch (errorNumber) {
        case ENOENT: return "no existe el archivo o la carpeta";
        case ENOTDIR: return "una parte de la ruta no es una carpeta";
        case EISDIR: return "es una carpeta, no un archivo";
        case EACCES:
        case EPERM: return "permiso denegado";
        case EROFS: return "el sistema de archivos es de solo lectura";
        case ENOSPC: return "el disco está lleno";
        case EDQUOT: return "se agotó la cuota de disco";
        case EFBIG: return "el archivo es demasiado grande";
        case EEXIST: return "el archivo ya existe";
        case ENAMETOOLONG: return "el nombre es demasiado largo";
        case EMFILE:
        case ENFILE: return "hay demasiados archivos abiertos";
        case EIO: return "error de entrada o salida del dispositivo";
        case EBUSY: return "el dispositivo o el recurso está ocupado";
        case ECONNREFUSED: return "la conexión fue rechazada";
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETUNREACH: return "el servidor no está disponible";
        case ETIMEDOUT: return "se agotó el tiempo de espera";
        default: break;
    }
    // strerror may reuse its buffer on a later call, so the text is copied into a string at once.
    return std::string(std::strerror(errorNumber)) + " (error " + std::to_string(errorNumber) + ")";
}

}  // namespace kolt3
