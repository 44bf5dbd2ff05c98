/*
 * Copies the report's readable page files under consecutive numbered names and then writes an
 * index naming them. The index goes through the same export functions as the listing's text file,
 * and makeExportNew replaces the thread's single export state, so a text export must be closed
 * before this runs.
 */
#include "output/report_export.h"

#include <string>
#include <vector>

#include "base/picture.h"
#include "base/text.h"
#include "output/text_export.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

std::string numbered(std::string_view base, int n) {
    return std::string(base) + format(n, "@N03") + ".wmf";
}

}  // namespace

void exportPageImages(host::Host& h) {
    const std::string base(h.data.globals().SYF_TMPFILE.trimmed());
    // The engine's list may change as files are copied; work on a copy.
    const std::vector<std::string> pages = h.runtime.report().pageList();
    int n = 0;
    for (const std::string& page : pages) {
        if (h.runtime.probeFile(page) != host::FileState::Readable) continue;
        // The number rises only for a page that passed the probe: if the second of three pages is
        // unreadable, the first and third become 001 and 002.
        n = n + 1;
        const std::string copy = numbered(base, n);
        const std::string error = h.runtime.copyFile(page, copy);
        if (!error.empty()) logDirect(h, " Archivo ", copy, " no se pudo escribir: ", error);
    }
    // Leaves before makeExportNew, so that no index file is created when there was no page to
    // list.
    if (n <= 0) return;
    makeExportNew(h, base + ".wsy");
    appendExportLine(h, "#REPORT,AT(344,2302,9333,8188),PAPER(256,10000,11000)#DETAIL,AT(,,,146)");
    for (int k = 1; k <= n; ++k) appendExportLine(h, numbered(base, k));
    closeExport(h);
}

}  // namespace kolt3
