// What every host shares: the record buffers, the error state, the file
// operations each file has, and the SQL literal. A host derives from it and
// says only how it reads and writes its data.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "host/data_library.h"
#include "host/engine/host_error.h"
#include "host/payroll_functions.h"
#include "host/records.h"

namespace kolt3::host {

class HostCore : public DataLibrary, public PayrollFunctions {
public:
    // ---- DataLibrary: the record buffers ------------------------------
    Globals& globals() final { return globals_; }
    EmpRecord& emp() final { return emp_; }
    PrfRecord& prf() final { return prf_; }
    VsyRecord& vsy() final { return vsy_; }
    CptRecord& cpt() final { return cpt_; }
    TimRecord& tim() final { return tim_; }
    EmvRecord& emv() final { return emv_; }
    TnmRecord& tnm() final { return tnm_; }
    Text<1500>& rru() final { return rru_; }

    // ---- DataLibrary: the file operations -----------------------------
    // Each sets the error state: cleared first, then set by the host's
    // step that fails, or from a DataSourceError it throws (a read error
    // for get, a write error for add, put and append, an SQL error for a
    // selection). An operation the file does not have fails with code 80.
    void setSelection(File file, std::string_view sql) final;
    bool next(File file) final;
    void clear(File file) final;
    void get(File file) final;
    void add(File file) final;
    void put(File file) final;
    void append(File file) final;

    std::string errorText() const final { return error_.text; }
    int errorCode() const final { return static_cast<int>(error_.code); }
    std::string fileInError() const final;
    std::string dataSourceMessage() const final { return error_.message; }
    // The data source's message (UTF-8) when the last EMP selection failed,
    // so the command can say the run selected nobody because of it; none
    // when it ran.
    const std::optional<std::string>& empSelectionFailure() const { return empSelectionFailure_; }

    // ---- PayrollFunctions ---------------------------------------------
    // The text between single quotes, each quote doubled.
    std::string FNSQLFMT(std::string_view text) override;

protected:
    // How a host reads and writes. The texts are the records' own
    // (Windows-1252). A step reports a failure with fail().
    virtual void selectEmployees(std::string_view sql) = 0;
    // The selection's first row goes to holdPolicyRow(); none: no row.
    virtual void selectPolicy(std::string_view sql) = 0;
    // The next EMP row of the selection into emp_; false at the end.
    virtual bool nextEmployee() = 0;
    virtual void putEmployee() = 0;
    virtual void getVariable() = 0;  // EMV by the key in emv_
    virtual void addVariable() = 0;
    virtual void putVariable() = 0;
    virtual void getPayrollType() = 0;  // TNM by the key in tnm_
    virtual void appendTrace() = 0;     // rru_ as one line

    void ok() { error_ = HostError{}; }
    void fail(HostError error) { error_ = std::move(error); }
    // The PRF row the next fetch gives, once.
    void holdPolicyRow(std::optional<PrfRecord> row);

    Globals globals_;
    EmpRecord emp_;
    PrfRecord prf_;
    VsyRecord vsy_;
    CptRecord cpt_;
    TimRecord tim_;
    EmvRecord emv_;
    TnmRecord tnm_;
    std::optional<std::string> empSelectionFailure_;
    Text<1500> rru_;

private:
    // The host's step for the file, its DataSourceError made the error
    // onError gives; a file without a step: code 80.
    struct Step {
        File file;
        void (HostCore::*step)();
    };
    void perform(File file, HostError (*onError)(File, std::string),
                 std::initializer_list<Step> steps);

    HostError error_;
    std::optional<PrfRecord> policyRow_;
};

}  // namespace kolt3::host
