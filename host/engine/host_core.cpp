/*
 * Runs the file operations common to the hosts and keeps their outcome in error_. Each operation
 * clears the error, then calls the step the derived host supplies; a DataSourceError thrown there
 * becomes a HostError, while other exceptions pass through. get, add, put and append share
 * perform(), and selections have their own path because a PRF row is held in policyRow_ until
 * next() takes it.
 */
#include "host/engine/host_core.h"

#include <utility>

#include "base/encoding.h"
#include "host/data_source_error.h"

namespace kolt3::host {

// The code decides, because a cleared error still holds File::EMP as its file.
std::string HostCore::fileInError() const {
    return error_.code == ErrorCode::None ? std::string() : std::string(fileName(error_.file));
}

void HostCore::holdPolicyRow(std::optional<PrfRecord> row) { policyRow_ = std::move(row); }

void HostCore::setSelection(File file, std::string_view sql) {
    ok();
    if (file != File::EMP && file != File::PRF) return fail(badOperation(file));
    if (file == File::EMP) empSelectionFailure_.reset();
    try {
        if (file == File::EMP) {
            selectEmployees(sql);
        } else {
            // Dropped before the query: a selection without rows may hold none, and next() would
            // then give the row of the earlier one.
            policyRow_.reset();
            selectPolicy(sql);
        }
    } catch (const DataSourceError& e) {
        // The host may have held a row before it threw.
        if (file == File::PRF) policyRow_.reset();
        fail(sqlError(file, e.what()));
    }
    // Looked at here and not in the catch, since a host can also report a failure through fail()
    // without throwing.
    if (error_.code == ErrorCode::None) return;
    // The hosts' messages are UTF-8; the policy's texts, Windows-1252.
    if (file == File::EMP)
        empSelectionFailure_ = error_.message.empty() ? error_.text : error_.message;
    // Converted last, as empSelectionFailure_ keeps the UTF-8 form.
    error_.message = utf8ToCp1252(error_.message);
}

bool HostCore::next(File file) {
    ok();
    if (file == File::EMP) return nextEmployee();
    if (file == File::PRF) {
        if (!policyRow_) return false;
        prf_ = std::move(*policyRow_);
        // Moving from the row leaves the optional filled; without the reset a second next() would
        // give the row again instead of false.
        policyRow_.reset();
        return true;
    }
    fail(badOperation(file));
    return false;
}

void HostCore::clear(File file) {
    ok();
    if (file == File::EMV) {
        emv_ = EmvRecord{};
    } else if (file == File::TNM) {
        tnm_ = TnmRecord{};
    } else {
        fail(badOperation(file));
    }
}

void HostCore::get(File file) {
    perform(file, readError,
            {{File::EMV, &HostCore::getVariable}, {File::TNM, &HostCore::getPayrollType}});
}

void HostCore::add(File file) { perform(file, writeError, {{File::EMV, &HostCore::addVariable}}); }

void HostCore::put(File file) {
    perform(file, writeError,
            {{File::EMP, &HostCore::putEmployee}, {File::EMV, &HostCore::putVariable}});
}

void HostCore::append(File file) {
    perform(file, writeError, {{File::RRU, &HostCore::appendTrace}});
}

// The first entry for the file is the one run. The entries point to virtual methods, so the call
// reaches the derived host's override.
void HostCore::perform(File file, HostError (*onError)(File, std::string),
                       std::initializer_list<Step> steps) {
    ok();
    for (const Step& s : steps) {
        if (s.file != file) continue;
        try {
            (this->*s.step)();
        } catch (const DataSourceError& e) {
            fail(onError(file, e.what()));
        }
        return;
    }
    fail(badOperation(file));
}

std::string HostCore::FNSQLFMT(std::string_view text) {
    std::string literal = "'";
    for (const char c : text) {
        literal += c;
        if (c == '\'') literal += '\'';
    }
    return literal + "'";
}

}  // namespace kolt3::host
