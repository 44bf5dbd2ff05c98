#include "base/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/system_error.h"

namespace kolt3 {

namespace {

// "a.txt" gives "." and "/a.txt" gives "/", so the temporary name lands in the final file's folder
// and rename() need not cross file systems.
std::string folderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string failure(const std::string& path, int error) {
    return "no se pudo escribir el archivo " + path + ": " + systemErrorText(error);
}

// Creates a fresh hidden file beside path, with the usual permissions (what
// the umask leaves of 0666), as the final file gets; its name goes into
// temp. Returns the open descriptor, or -1 with errno set.
int createHidden(const std::string& path, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folderOf(path) + "/." + baseOf(path) + "." + std::to_string(::getpid()) + "-" +
               std::to_string(counter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

// Overwrites whatever error was stored, so callers test error_ first to keep the earliest failure.
std::string AtomicFile::fail(int error) {
    errorNumber_ = error;
    return error_ = failure(path_, error);
}

std::string AtomicFile::open(const std::string& path, const std::string& temporary) {
    discard();
    path_ = path;
    error_.clear();
    errorNumber_ = 0;
    if (path.empty() || path.back() == '/') {
        errorNumber_ = path.empty() ? ENOENT : EISDIR;  // as renaming to that name fails
        return error_ = "falta el nombre del archivo a escribir";
    }
    std::string temp = temporary;
    int fd = -1;
    if (!temporary.empty()) {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
        fd = createHidden(path, temp);
    }
    if (fd < 0) return fail(errno);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(e);
    }
    temp_ = temp;
    return {};
}

void AtomicFile::write(std::string_view bytes) {
    if (!file_ || !error_.empty() || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(errno);
}

std::string AtomicFile::close() {
    if (!file_) return error_;
    if (error_.empty() && std::fflush(file_) != 0) fail(errno);
    // EINVAL means the target does not support syncing, as with a pipe, and does not count as a
    // failure.
    if (error_.empty() && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) fail(errno);
    int closed = std::fclose(file_);
    int closeError = errno;
    file_ = nullptr;
    if (error_.empty() && closed != 0) fail(closeError);
    if (!error_.empty()) discard();
    return error_;
}

std::string AtomicFile::commit() {
    // With no error, an empty temp_ means nothing was opened, or the file was already committed or
    // discarded.
    if (!close().empty() || temp_.empty()) {
        std::string e = error_.empty() ? "el archivo " + path_ + " no está abierto" : error_;
        discard();
        return e;
    }
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        std::string e = fail(errno);
        discard();
        return e;
    }
    // After the rename the name is free again; clearing it keeps the destructor from unlinking a
    // file created there since.
    temp_.clear();
    return {};
}

void AtomicFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

std::string AtomicFile::release() {
    if (file_ || !error_.empty()) return {};
    std::string temp;
    temp.swap(temp_);
    return temp;
}

PendingFiles::~PendingFiles() { discard(); }

std::string PendingFiles::reserve(const std::string& final, std::string& temporary) {
    temporary.clear();
    if (final.empty() || final.back() == '/') return "falta el nombre del archivo a escribir";
    std::string temp;
    const int fd = createHidden(final, temp);
    if (fd < 0) return failure(final, errno);
    ::close(fd);
    entries_.push_back({temp, final});
    temporary = std::move(temp);
    return {};
}

void PendingFiles::drop(const std::string& temporary) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->temporary != temporary) continue;
        ::unlink(it->temporary.c_str());
        entries_.erase(it);
        return;
    }
}

std::string PendingFiles::publish(const std::string& temporary) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->temporary != temporary) continue;
        std::string error;
        if (std::rename(it->temporary.c_str(), it->final.c_str()) != 0) {
            error = failure(it->final, errno);
            ::unlink(it->temporary.c_str());
        }
        entries_.erase(it);
        return error;
    }
    return "el archivo " + temporary + " no está pendiente";
}

void PendingFiles::discard() {
    for (const Entry& e : entries_) ::unlink(e.temporary.c_str());
    entries_.clear();
}

std::string writeFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file;
    if (std::string e = file.open(path); !e.empty()) return e;
    file.write(bytes);
    return file.commit();
}

std::string copyFileAtomically(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return "no se pudo leer el archivo " + from + ": " + systemErrorText(errno);
    AtomicFile out;
    if (std::string e = out.open(to); !e.empty()) {
        std::fclose(in);
        return e;
    }
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        out.write(std::string_view(buffer, n));
    bool readError = std::ferror(in) != 0;
    int e = errno;
    std::fclose(in);
    if (readError) {
        out.discard();
        return "no se pudo leer el archivo " + from + ": " + systemErrorText(e);
    }
    return out.commit();
}

}  // namespace kolt3
