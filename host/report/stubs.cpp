// Temporary stubs so that the interface builds; replaced piece by piece.
#include "host/report/cups_printer.h"
#include "host/report/font_resolver.h"
#include "host/report/page_text.h"
#include "host/report/pdf_writer.h"
#include "host/report/wmf_writer.h"

namespace kolt3::report {

// Has the same signature as the definition in font_resolver.cpp, so a program can link only one of
// them. The typeface comes back unconverted, marked as a fallback.
ResolvedFont resolveFont(const std::string& typeface) { return {typeface, kFallbackFace, {}, true}; }
std::string describeFont(const ResolvedFont& font) { return "fuente del reporte: " + font.family; }
std::string wmfBytes(const Page&) { return {}; }
// Writes nothing; the non-empty text tells the caller it failed.
std::string writeWmf(const Page&, const std::string& path) { return "sin implementar: " + path; }
std::string writePdf(const std::vector<Page>&, const std::string& path, int) { return "sin implementar: " + path; }
std::vector<std::string> pageText(const Page&, int) { return {}; }
// Job 0 with an error text reads as a job not accepted.
PrintResult printPdf(const std::string& pdfPath, const PrintSettings&) { return {0, "sin implementar: " + pdfPath}; }

}  // namespace kolt3::report
