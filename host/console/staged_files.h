// The files of a run, published once the run is saved. Every output is
// written under a hidden temporary name and takes its final name only
// after the database commit; a print job waits for it too. A run that is
// not saved leaves the earlier files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/atomic_file.h"

namespace kolt3::console {

// The kinds of output the command reports after the run.
enum class OutputKind { Listing, Index, PageImage, Pdf, Clipboard };

struct WrittenFile {
    OutputKind kind = OutputKind::Listing;
    std::string name;  // UTF-8
    long lines = 0;    // text files: the lines written
};

class StagedFiles {
public:
    // Sends a PDF (its path) to the printer: an error text, empty on success.
    using PrintJob = std::function<std::string(const std::string&)>;

    // The hidden name to write the output name into (UTF-8), into
    // temporary. Returns an error text naming the file (temporary is then
    // empty), empty on success. printedWhenPublished: the file is the
    // printed report (a PDF asked for as a file).
    [[nodiscard]] std::string stage(OutputKind kind, const std::string& name,
                                    std::string& temporary, bool printedWhenPublished = false);
    // A staged file that could not be completed: removed.
    void drop(const std::string& temporary);
    // A staged PDF sent to the printer once the run is saved; when the job
    // is refused the PDF stays under its name.
    void setPrintJob(const std::string& temporary, PrintJob send);
    // The lines a staged text file holds, for the command's summary.
    void setLines(const std::string& temporary, long lines);
    // An error text that names a staged file by its final name.
    std::string namedAsFinal(std::string error, const std::string& temporary) const;

    struct Published {
        std::vector<std::string> log;  // what went wrong or was removed (UTF-8)
        std::vector<WrittenFile> written;
        std::vector<std::string> failures;
        bool printed = false;  // the report went to the printer or into its file
    };
    // After the commit: every staged file under its final name (and the
    // page images of an earlier run on pageBase, SYF:TMPFILE, that this run
    // did not write removed), then the print jobs.
    Published publish(const std::string& pageBase);
    // The final names of the files staged.
    std::vector<std::string> finalNames() const;
    // The run was not saved: the staged files are removed, nothing is
    // printed.
    void discard();

private:
    struct Staged {
        std::string temporary;
        WrittenFile file;
        bool printed = false;  // the file is the printed report
        PrintJob send;         // a print job
    };

    PendingFiles pending_;
    std::vector<Staged> staged_;
};

}  // namespace kolt3::console
