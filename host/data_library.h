// The host's data library: files with record buffers, the error functions
// of the runtime, and the globals. One instance per thread.
#pragma once

#include <string>
#include <string_view>

#include "base/text.h"
#include "host/records.h"

namespace kolt3::host {

enum class File { EMP, PRF, EMV, TNM, RRU };

const char* fileName(File file);

class DataLibrary {
public:
    virtual ~DataLibrary() = default;

    virtual Globals& globals() = 0;
    virtual EmpRecord& emp() = 0;
    virtual PrfRecord& prf() = 0;
    virtual VsyRecord& vsy() = 0;
    virtual CptRecord& cpt() = 0;
    virtual TimRecord& tim() = 0;
    virtual EmvRecord& emv() = 0;
    virtual TnmRecord& tnm() = 0;
    virtual Text<1500>& rru() = 0;  // the trace record

    // Every operation sets the error state: after a success the error text
    // and the file in error are empty and the error code is 0.

    // EMP, PRF: make an SQL text the file's selection.
    virtual void setSelection(File file, std::string_view sql) = 0;
    // EMP, PRF: fetch the next row of the selection into the record; false
    // at the end of the selection or on an error.
    virtual bool next(File file) = 0;
    // EMV, TNM: clear the record buffer.
    virtual void clear(File file) = 0;
    // EMV, TNM: get the record whose key is in the buffer.
    virtual void get(File file) = 0;
    // EMV: add the buffer as a new record.
    virtual void add(File file) = 0;
    // EMP, EMV: write the current record back.
    virtual void put(File file) = 0;
    // RRU: append the trace record as one line.
    virtual void append(File file) = 0;

    virtual std::string errorText() const = 0;
    virtual int errorCode() const = 0;
    virtual std::string fileInError() const = 0;
    virtual std::string dataSourceMessage() const = 0;

    // The writes of one employee form a unit: discardEmployee() undoes every
    // write since beginEmployee(), so an employee that is not calculated
    // leaves nothing behind.
    virtual void beginEmployee() = 0;
    virtual void keepEmployee() = 0;
    virtual void discardEmployee() = 0;
};

}  // namespace kolt3::host
