// Printing a PDF on a system printer through CUPS.
#pragma once

#include <string>

#include "host/report/paper.h"

namespace kolt3::report {

struct PrintSettings {
    std::string printer;  // the CUPS destination; empty: the default printer
    int copies = 1;
    std::string title;  // the job's title (UTF-8)
    std::string media;  // the sheet the pages are laid out for (paperMedia); empty: the printer's
};

// The sheet the printer holds (its default media), when it is one the
// report can be laid out for; Carta when the printer does not say or
// cannot be reached.
Paper printerPaper(const PrintSettings& settings);

// Sends the PDF to the printer; job is the CUPS job id, 0 when the job was
// not accepted. Returns an error text (Spanish) that names what to do and
// the kept PDF, empty on success. The PDF file is never removed here.
[[nodiscard]] std::string printPdf(const std::string& pdfPath, const PrintSettings& settings,
                                   int& job);

}  // namespace kolt3::report
