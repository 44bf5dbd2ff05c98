/*
 * Asks CUPS about a destination and submits a finished PDF to it. Both entry points connect to the
 * configured server for themselves, look up the named or default destination, and let small owner
 * structs close the connection and free the destination on every return path. The paper lookup
 * falls back to Carta when a step fails, while printing turns a failure into a Spanish text,
 * checking in order the file, the server, the printer and the job.
 */
#include "host/report/cups_printer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "base/system_error.h"

namespace kolt3::report {

namespace {

constexpr int kConnectTimeoutMs = 5000;

// The print library says why a connection failed with the system's text of
// the error (English); the usual ones are said in Spanish.
std::string connectionError(const char* text) {
    // strerror gives the text to compare with, so an error is recognised only when the library
    // passes the system's wording through unchanged; anything else comes back as it was.
    for (const int e : {ECONNREFUSED, EHOSTDOWN, EHOSTUNREACH, ENETUNREACH, ETIMEDOUT}) {
        if (std::strcmp(text, std::strerror(e)) == 0) return systemErrorText(e);
    }
    return text;
}

std::string kept(const std::string& pdf) { return "; el reporte queda en el archivo " + pdf; }

std::string toDisk() { return " o imprima a un archivo con --destination Disco"; }

// Declared before the Destination in both callers, so the destination is freed first and the
// connection closed last.
struct Connection {
    http_t* http = nullptr;
    ~Connection() {
        if (http) httpClose(http);
    }
};

struct Destination {
    cups_dest_t* dest = nullptr;
    ~Destination() {
        if (dest) cupsFreeDests(1, dest);
    }
};

}  // namespace

Paper printerPaper(const PrintSettings& settings) {
    const std::string host = cupsServer();
    Connection connection;
    connection.http = httpConnect2(host.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   kConnectTimeoutMs, nullptr);
    if (!connection.http) return Paper::Carta;
    Destination destination;
    destination.dest =
        cupsGetNamedDest(connection.http,
                         settings.printer.empty() ? nullptr : settings.printer.c_str(), nullptr);
    if (!destination.dest) return Paper::Carta;
    // The text belongs to the destination's options, so it is mapped before the return frees them.
    // "A4" gives A4; a size paperOfMedia does not know gives Carta.
    const char* media =
        cupsGetOption("media", destination.dest->num_options, destination.dest->options);
    return media ? paperOfMedia(media).value_or(Paper::Carta) : Paper::Carta;
}

std::string printPdf(const std::string& pdfPath, const PrintSettings& settings, int& job) {
    // Set first, so that each early return leaves 0 for no job.
    job = 0;
    struct stat info {};
    if (::stat(pdfPath.c_str(), &info) != 0)
        return "no se puede imprimir el archivo " + pdfPath + ": " + systemErrorText(errno);
    // stat follows symbolic links, so a link to a regular file passes while a directory or a pipe
    // is refused.
    if (!S_ISREG(info.st_mode)) return "no se puede imprimir " + pdfPath + ": no es un archivo";

    const std::string host = cupsServer();
    // A local socket is named by its path, a network server by host and port.
    const std::string server =
        host.empty() || host[0] == '/' ? host : host + ":" + std::to_string(ippPort());
    Connection connection;
    connection.http = httpConnect2(host.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   kConnectTimeoutMs, nullptr);
    if (!connection.http) {
        const std::string why = connectionError(cupsLastErrorString());
        return "no se pudo conectar con el servicio de impresión (CUPS) en " + server + ": " + why +
               ". Inicie el servicio de impresión" + toDisk() + kept(pdfPath);
    }

    // A server that takes the connection but answers no request (a broken
    // or foreign service) is told apart from one without printers.
    ipp_t* answer = cupsDoRequest(connection.http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (!answer)
        return "el servicio de impresión (CUPS) en " + server +
               " no respondió. Revise que el servicio esté en marcha" + toDisk() + kept(pdfPath);
    // cupsDoRequest has already freed the request; the answer's status is not looked at, since
    // having an answer is the whole test.
    ippDelete(answer);

    Destination destination;
    const char* wanted = settings.printer.empty() ? nullptr : settings.printer.c_str();
    destination.dest = cupsGetNamedDest(connection.http, wanted, nullptr);
    if (!destination.dest) {
        if (wanted)
            return "la impresora " + settings.printer +
                   " no existe: vea las impresoras con lpstat -p" + toDisk() + kept(pdfPath);
        return std::string("no hay una impresora predeterminada (lpstat -d la muestra): ") +
               "elija una con lpoptions -d IMPRESORA (lpstat -p lista las impresoras)" + toDisk() +
               kept(pdfPath);
    }

    cups_option_t* options = nullptr;
    int count = 0;
    // Brings the number into 1 to 999: 0 becomes 1 and 5000 becomes 999.
    const std::string copies = std::to_string(std::clamp(settings.copies, 1, 999));
    // cupsAddOption may move the array and returns the new count, so both are carried through each
    // call and on to cupsFreeOptions.
    count = cupsAddOption("copies", copies.c_str(), count, &options);
    // Pages laid out for the sheet print as they are; the report's own
    // page is scaled to the paper the printer holds.
    if (!settings.media.empty())
        count = cupsAddOption("media", settings.media.c_str(), count, &options);
    else count = cupsAddOption("fit-to-page", "true", count, &options);
    const std::string title = settings.title.empty() ? "kolt3" : settings.title;
    job = cupsPrintFile2(connection.http, destination.dest->name, pdfPath.c_str(), title.c_str(),
                         count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        return std::string("la impresora ") + destination.dest->name +
               " no aceptó el trabajo: " + cupsLastErrorString() +
               ". Revise su estado con lpstat -p " + destination.dest->name + toDisk() +
               kept(pdfPath);
    return {};
}

}  // namespace kolt3::report
