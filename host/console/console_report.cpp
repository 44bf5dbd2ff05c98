#include "host/console/console_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "base/system_error.h"
#include "base/text.h"
#include "host/report/cups_printer.h"
#include "host/report/font_resolver.h"
#include "host/report/page_text.h"
#include "host/report/pdf_writer.h"
#include "host/report/wmf_writer.h"

namespace kolt3::console {

namespace fs = std::filesystem;

namespace {

// The report's pages as the console's preview shows them: the terminal the
// report's own pages, the desktop viewer the PDF as it would print.
class Pages final : public PreviewPages {
public:
    Pages(const report::ReportDocument& document, report::Paper paper)
        : document_(document), paper_(paper) {}
    int count() const override { return document_.pageCount(); }
    std::vector<std::string> lines(int page) const override {
        return report::pageText(document_.page(page));
    }
    std::string writePdf(const std::string& path) const override {
        return report::writePdf(document_.pagesOn(paper_), path, 1);
    }

private:
    const report::ReportDocument& document_;
    report::Paper paper_;
};

// A page image of the scratch folder: private to the run and removed at its
// end, so it is written straight, without the safe write's flush to disk;
// a page that cannot be written whole is removed, never left in part.
std::string writeScratchPage(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "no se pudo escribir el archivo " + path + ": " + systemErrorText(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        return "no se pudo escribir el archivo " + path + ": " +
               systemErrorText(written ? errno : error);
    }
    return {};
}

}  // namespace

ConsoleReport::ConsoleReport(ConsoleRuntime& runtime) : runtime_(runtime) {}

ConsoleReport::~ConsoleReport() { removeScratch(); }

std::string ConsoleReport::open(const host::ReportDefinition& definition) {
    close();
    details_ = 0;
    fontSaid_ = false;
    tooWideSaid_ = false;
    return utf8ToCp1252(document_.open(definition));  // the policy's texts are Windows-1252
}

void ConsoleReport::setFont(const host::ReportFont& font) { document_.setFont(font); }

void ConsoleReport::setLandscape(std::int32_t bodyHeight) { document_.setLandscape(bodyHeight); }

void ConsoleReport::directToPreview() { toPreview_ = true; }

// The face that renders the report, said once, when the first band is
// placed (the host's font choice comes after the report is opened).
void ConsoleReport::sayFont() {
    if (fontSaid_) return;
    fontSaid_ = true;
    runtime_.logLine(
        report::describeFont(report::resolveFont(std::string(rtrim(document_.font().typeface)))));
}

void ConsoleReport::printDetail(const host::BandValues& detail,
                                const host::PageHeaderValues& pageHeader) {
    if (!document_.isOpen()) return;
    sayFont();
    document_.printDetail(detail, pageHeader);
    sayTooWide();
    ++details_;
    lastDetailPage_ = document_.pageCount() - 1;
    // Every page but the one in progress is finished.
    renderFinishedPages(document_.pageCount() - 1);
}

void ConsoleReport::endPage(const host::PageHeaderValues& pageHeader) {
    if (!document_.isOpen()) return;
    sayFont();
    document_.endPage(pageHeader);
    renderFinishedPages(document_.pageCount());
}

std::string ConsoleReport::scratchFolder() {
    if (!scratch_.empty()) return scratch_;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = (ec ? fs::path("/tmp") : base).string() + "/kolt3-paginas-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
        scratch_ = pattern;
    } else if (!scratchFailed_) {
        scratchFailed_ = true;
        const std::string error =
            "no se pudo crear la carpeta de las páginas " + pattern + ": " + systemErrorText(errno);
        runtime_.recordFailure(error);
        runtime_.logLine(" " + error);
    }
    return scratch_;
}

void ConsoleReport::removeScratch() {
    if (scratch_.empty()) return;
    std::error_code ec;
    fs::remove_all(scratch_, ec);
    scratch_.clear();
}

// Each finished page becomes a page-image file of the preview page list. A
// page without a detail (the page header of a report that listed nobody)
// is an empty file: the preview shows it, the page-image export leaves it
// out. A page that cannot be written is listed without its file, and the
// failure is reported.
void ConsoleReport::renderFinishedPages(int finished) {
    if (!toPreview_) return;
    while (rendered_ < finished) {
        const report::Page page = document_.page(rendered_);
        ++rendered_;
        const std::string folder = scratchFolder();
        char name[32];
        std::snprintf(name, sizeof name, "/pagina%04d.wmf", rendered_);
        const std::string path = folder + name;
        if (folder.empty()) {  // said once: the pages have nowhere to go
            pageList_.push_back(utf8ToCp1252(path));
            continue;
        }
        const bool empty = rendered_ - 1 > lastDetailPage_;
        const std::string error =
            writeScratchPage(path, empty ? std::string() : report::wmfBytes(page));
        if (!error.empty()) {
            runtime_.recordFailure(error);
            runtime_.logLine(" Pagina del reporte no se pudo escribir: " + error);
        }
        pageList_.push_back(utf8ToCp1252(path));
    }
}

bool ConsoleReport::preview() {
    if (!document_.isOpen()) return false;
    if (document_.overflowed()) std::cerr << "kolt3: " << tooWide() << '\n';
    const bool print = runtime_.showPreview(Pages(document_, paper_), scratchFolder());
    // Disco writes its PDF only when the preview prints: said, not silent.
    if (!print && runtime_.printer().toFile) {
        const std::string said = "no se escribió el PDF: la vista previa se cerró sin imprimir";
        runtime_.logLine(" " + said);
        std::cerr << "kolt3: " << said << '\n';
    }
    return print;
}

// The face is too wide for the report's columns.
std::string ConsoleReport::tooWide() const {
    const host::ReportFont& f = document_.font();
    return "la fuente del reporte (" + report::resolveFont(std::string(rtrim(f.typeface))).family +
           " de " + std::to_string(f.size) +
           " puntos) es demasiado ancha para sus columnas: los textos que no caben se cortan en su "
           "columna y "
           "las cifras se imprimen completas; use una fuente más angosta o más pequeña (--font, "
           "--font-size)";
}

void ConsoleReport::sayTooWide() {
    if (tooWideSaid_ || !document_.overflowed()) return;
    tooWideSaid_ = true;
    runtime_.logLine(" " + tooWide());
}

// The PDF is written now, under a hidden name; it takes its name, and the
// printer gets it, only once the run is saved.
std::string ConsoleReport::print() {
    const host::Printer& printer = runtime_.printer();
    const int copies = printer.copies < 1 ? 1 : printer.copies;
    report::PrintSettings settings;
    if (!printer.toFile) settings.printer = cp1252ToUtf8(rtrim(printer.device));
    // The report is laid out for the sheet asked for; a print job without
    // one, for the sheet the printer holds.
    const report::Paper sheet =
        printer.toFile || paper_ != report::Paper::Report ? paper_ : report::printerPaper(settings);
    // The PDF for the printer is kept under a name of its own until the
    // printer has taken it, so that a refused job loses nothing.
    const std::string file =
        printer.toFile ? cp1252ToUtf8(rtrim(printer.fileName)) : runtime_.keptPdfName();
    std::string staged;
    std::string error = runtime_.stageFile(ConsoleRuntime::Kind::Pdf, file, staged, printer.toFile);
    if (error.empty()) {
        error = report::writePdf(document_.pagesOn(sheet), staged, printer.toFile ? copies : 1);
        if (!error.empty()) {
            error = runtime_.namedAsFinal(error, staged);
            runtime_.dropStaged(staged);
        }
    }
    if (!error.empty()) {
        runtime_.recordFailure(error);
        return utf8ToCp1252(error);
    }
    if (!printer.toFile) {
        settings.media = report::paperMedia(sheet);
        settings.copies = copies;
        settings.title = "KOLT3";
        runtime_.stagePrintJob(staged, [settings](const std::string& pdf) {
            int job = 0;
            return report::printPdf(pdf, settings, job);
        });
    }
    return {};
}

void ConsoleReport::close() {
    toPreview_ = false;
    rendered_ = 0;
    lastDetailPage_ = -1;
    scratchFailed_ = false;
    pageList_.clear();
    removeScratch();
}

}  // namespace kolt3::console
