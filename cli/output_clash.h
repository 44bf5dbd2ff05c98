// Outputs that are the database or one another. Before anything changes, a
// command compares each file it will write with the files it must not
// destroy (the database file and its -journal, -wal and -shm files; what
// it reads) and with its other outputs, by what they are, not by how they
// are spelled: two names clash when they reach one file through links,
// "..", "." or a second slash, or, for a name that does not exist yet,
// when they name the same entry of the same folder.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/run_command.h"

namespace kolt3::cli {

// A file a command names: the option that names it, what it is (Spanish,
// with its article: "la traza") and the path as given.
struct NamedFile {
    std::string option;
    std::string what;
    std::string path;
};

// What a path names. An existing file (links followed): its device and
// inode. Otherwise the device and inode of its folder and its last name;
// when even the folder is missing, its absolute path with "." and ".."
// taken away.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string entry;  // empty for an existing file
    auto operator<=>(const FileIdentity&) const = default;
};
FileIdentity identityOf(const std::string& path);

// Two files that are one: an output and a file kept, or two outputs.
struct FileClash {
    NamedFile output;
    NamedFile other;
};
// The first output that is a kept file or an earlier output (outputs of
// the same option and kind, such as the page images, may not clash either).
std::optional<FileClash> findClash(const std::vector<NamedFile>& outputs,
                                   const std::vector<NamedFile>& kept);

// The database's files (none for a server): the file and its -journal,
// -wal and -shm, as named and as the database library names them (links
// resolved).
std::vector<NamedFile> databaseFiles(const std::string& db);

// Every file a run may write with these options: in web mode the listing;
// in an interactive run what its destination makes of the output name
// (every destination's, when the device dialog will ask), the PDF kept for
// the printer and the clipboard's file; and the trace.
std::vector<NamedFile> runOutputs(const RunOptions& o, const std::string& tracePath);

// Exit 2 (naming both files) when an output of the run is the database or
// another of its outputs.
void checkRunOutputIdentities(const RunOptions& o, const std::string& tracePath);
// Why the output name typed in the device dialog, with the destination
// chosen there, would write over the database or another output (the
// message, as the dialog shows it); empty when it would not.
std::string dialogNameRefusal(const RunOptions& o, const std::string& tracePath,
                              const std::string& destination, const std::string& name);
// Exit 2 when the page `view` writes is the database, or the trace or the
// listing of the run it shows (which it reads).
void checkViewOutputIdentity(const std::string& out, const std::string& db,
                             const std::string& runTrace, const std::string& runListing);

}  // namespace kolt3::cli
