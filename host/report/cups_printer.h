// Printing a PDF on a system printer through CUPS.
#pragma once

#include <string>

namespace kolt3::report {

struct PrintSettings {
    std::string printer;  // the CUPS destination; empty: the default printer
    int copies = 1;
    std::string title;    // the job's title (UTF-8)
};

struct PrintResult {
    int job = 0;        // the CUPS job id, 0 when the job was not accepted
    std::string error;  // Spanish, empty on success; names what to do and the kept PDF
};

// Sends the PDF to the printer. The PDF file is never removed here: on
// failure the error text names it as the place where the pages are kept.
PrintResult printPdf(const std::string& pdfPath, const PrintSettings& settings);

}  // namespace kolt3::report
