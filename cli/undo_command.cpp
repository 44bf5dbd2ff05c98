/*
 * Undoes one past run by asking the history store to put its employees back, then tells which were
 * restored and which were left alone. The run is checked first: it must not itself be an undo and
 * must have changed something. As the store works through the rows it hands them to a callback,
 * which turns each into a line in one of two spools, because the headline with the counts comes
 * first and is known only at the end. Failures of the store become command errors that say either
 * that nothing was changed or that the outcome of the commit is unknown.
 */
#include "cli/undo_command.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "base/number_text.h"
#include "base/temp_file.h"
#include "cli/errors.h"
#include "cli/history_common.h"
#include "cli/run_history_hook.h"
#include "host/commit_unknown.h"
#include "host/data_source_error.h"
#include "host/history/run_history.h"
#include "host/run_abort.h"

namespace kolt3::cli {

namespace {

// Lines said once the undo is over, kept out of memory as it goes: in an
// unnamed temporary file through a buffer of 64 KiB, or in memory when no
// such file can be written.
class LineSpool {
public:
    LineSpool() = default;
    ~LineSpool() {
        if (file_ != nullptr) std::fclose(file_);
    }
    // Not copyable, as two copies would close the same file twice.
    LineSpool(const LineSpool&) = delete;
    LineSpool& operator=(const LineSpool&) = delete;

    void add(const std::string& line) {
        buffer_ += line;
        buffer_ += '\n';
        // Once a spill has failed, inMemory_ stops further tries and the buffer simply grows.
        if (buffer_.size() >= kBuffer && !inMemory_) spill();
    }

    // Every line added, in order.
    void copyTo(std::ostream& out) const {
        // Reads no further than fileBytes_, so bytes left behind by a spill that failed halfway
        // are not taken for lines. What is still in the buffer is newer than the file and follows
        // it.
        if (file_ != nullptr && std::fseek(file_, 0, SEEK_SET) == 0) {
            std::array<char, kBuffer> chunk{};
            long left = fileBytes_;
            std::size_t n = 0;
            while (left > 0 &&
                   (n = std::fread(chunk.data(), 1,
                                   std::min(chunk.size(), static_cast<std::size_t>(left)), file_)) >
                       0) {
                out.write(chunk.data(), static_cast<std::streamsize>(n));
                left -= static_cast<long>(n);
            }
        }
        out << buffer_;
    }

private:
    static constexpr std::size_t kBuffer = 64 * 1024;

    void spill() {
        if (file_ == nullptr) {
            const int fd = openUnnamedTempFile("kolt3-reversion");
            if (fd >= 0) {
                file_ = ::fdopen(fd, "w+b");
                // The descriptor belongs to the stream only once fdopen succeeds; until then it
                // has to be closed by hand.
                if (file_ == nullptr) ::close(fd);
            }
        }
        // The seek returns to the end of the good lines and is also what C requires between
        // reading and writing one stream. The flush makes a full disk show up here, while the
        // buffer still holds the lines.
        if (file_ != nullptr && std::fseek(file_, fileBytes_, SEEK_SET) == 0 &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size() &&
            std::fflush(file_) == 0) {
            fileBytes_ += static_cast<long>(buffer_.size());
            buffer_.clear();
            return;
        }
        // The lines already in the file come back here, before the rest.
        if (file_ != nullptr) {
            std::string rest = std::move(buffer_);
            buffer_.clear();
            std::ostringstream earlier;
            copyTo(earlier);
            std::fclose(file_);
            file_ = nullptr;
            buffer_ = earlier.str() + rest;
        }
        fileBytes_ = 0;
        inMemory_ = true;
    }

    std::string buffer_;
    std::FILE* file_ = nullptr;
    long fileBytes_ = 0;  // the lines written to the file
    bool inMemory_ = false;
};

std::string leftAloneLine(const host::EmployeeRow& r) {
    return "  " + r.code + "  " + r.name + ": " + r.reason;
}

std::string restoredLine(const host::EmployeeRow& r) {
    return "  " + r.code + "  " + r.name + ": procedimiento " + r.procedureBefore + " -> " +
           r.procedureAfter + ", porcentaje " + twoDecimals(r.percentageBefore) + " -> " +
           twoDecimals(r.percentageAfter) + (r.reason.empty() ? "" : " (" + r.reason + ")");
}

}  // namespace

int undoCommand(const UndoOptions& o) {
    // Parsed before the store is opened, so a malformed run number fails without touching the
    // database.
    const std::int64_t id = parseRunId("CORRIDA", o.run);
    HistoryStore db = HistoryStore::open(o.db);
    try {
        requireHistory(db);
        const host::RunSummary run = requireRun(db, id);
        if (run.kind == host::RunKind::Undo) {
            throw UsageError("la corrida " + o.run + " es la reversión de la corrida " +
                             std::to_string(run.undoes.value_or(0)) +
                             "; una reversión no se deshace (ejecute de nuevo la corrida); no "
                             "se cambió nada");
        }
        if (run.changed == 0) {
            throw UsageError("la corrida " + o.run +
                             " no cambió el procedimiento ni el porcentaje de ningún empleado; "
                             "no hay nada que deshacer");
        }
        host::RunSettings settings;
        settings.started = localTimestamp();
        settings.user = o.user;
        settings.mode = "reversion";
        settings.version = std::string("kolt3 ") + KOLT3_VERSION;
        settings.ended = localTimestamp();
        LineSpool restored;
        LineSpool leftAlone;
        const host::UndoResult result = db.runs().undoRun(
            id, o.force, settings,
            [&](const host::EmployeeRow& r) {
                // Rows of an outcome other than Restored all count as left alone and show their
                // reason.
                if (r.outcome == host::RowOutcome::Restored) restored.add(restoredLine(r));
                else leftAlone.add(leftAloneLine(r));
            },
            o.rowsAtOnce);
        // Without an undo id no employee was restored: the reasons go to the error stream and the
        // command ends with the usage code.
        if (!result.undoId) {
            std::cerr << "kolt3: no se restauró ningún empleado de la corrida " << id
                      << "; no se cambió nada:\n";
            leftAlone.copyTo(std::cerr);
            return kUsage;
        }
        std::cout << "Reversión " << *result.undoId << " de la corrida " << id << ": restaurados "
                  << result.restored << ", sin restaurar " << result.leftAlone << '\n';
        restored.copyTo(std::cout);
        if (result.leftAlone > 0) {
            std::cout << "Sin restaurar:\n";
            leftAlone.copyTo(std::cout);
        }
    } catch (const host::CommitUnknown& e) {
        // Kept apart from the two cases below, whose message says that nothing was changed: after
        // a commit of unknown outcome that cannot be claimed.
        throw commitOutcomeUnknown("la reversión", db.name(), e.what());
    } catch (const host::DataSourceError& e) {
        throw DatabaseUnusable(std::string(e.what()) + "; no se cambió nada");
    } catch (const host::RunAbort& e) {
        throw DatabaseUnusable(std::string(e.what()) + "; no se cambió nada");
    }
    return kCompleted;
}

}  // namespace kolt3::cli
