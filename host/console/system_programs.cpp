/*
 * Looks programs up on PATH, feeds text to shell commands and quotes words for them.
 */
#include "host/console/system_programs.h"

#include <unistd.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kolt3::console {

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // An empty entry stands for the current folder: in "/bin::/usr/bin" the second candidate
        // starts with "./".
        const std::string dir(rest.substr(0, colon));
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

bool hasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A command that ends before reading (no display to reach) must not end
// the run with a broken pipe, so SIGPIPE is ignored meanwhile.
bool pipeTo(const char* command, const std::string& text) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous);
    bool ok = false;
    if (std::FILE* pipe = ::popen(command, "w")) {
        const bool written = std::fwrite(text.data(), 1, text.size(), pipe) == text.size();
        const int status = ::pclose(pipe);
        // Success needs the whole text accepted and a normal exit with 0; a command killed by a
        // signal fails WIFEXITED, and a short write counts as failure even when the exit status is
        // 0.
        ok = written && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and the quote reopened: it's becomes 'it'\''s'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

}  // namespace kolt3::console
