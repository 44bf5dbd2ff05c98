// A data library that passes every call to another one: the base of a
// wrapper that watches or changes a few calls and leaves the rest as they
// are, so a new data call is added here once and not in every wrapper.
#pragma once

#include "host/data_library.h"

namespace kolt3::host {

class ForwardingDataLibrary : public DataLibrary {
public:
    explicit ForwardingDataLibrary(DataLibrary& inner) : inner_(inner) {}

    Globals& globals() override { return inner_.globals(); }
    EmpRecord& emp() override { return inner_.emp(); }
    PrfRecord& prf() override { return inner_.prf(); }
    VsyRecord& vsy() override { return inner_.vsy(); }
    CptRecord& cpt() override { return inner_.cpt(); }
    TimRecord& tim() override { return inner_.tim(); }
    EmvRecord& emv() override { return inner_.emv(); }
    TnmRecord& tnm() override { return inner_.tnm(); }
    Text<1500>& rru() override { return inner_.rru(); }
    void setSelection(File file, std::string_view sql) override { inner_.setSelection(file, sql); }
    bool next(File file) override { return inner_.next(file); }
    void clear(File file) override { inner_.clear(file); }
    void get(File file) override { inner_.get(file); }
    void add(File file) override { inner_.add(file); }
    void put(File file) override { inner_.put(file); }
    void append(File file) override { inner_.append(file); }
    std::string errorText() const override { return inner_.errorText(); }
    int errorCode() const override { return inner_.errorCode(); }
    std::string fileInError() const override { return inner_.fileInError(); }
    std::string dataSourceMessage() const override { return inner_.dataSourceMessage(); }
    void beginEmployee() override { inner_.beginEmployee(); }
    void keepEmployee() override { inner_.keepEmployee(); }
    void discardEmployee() override { inner_.discardEmployee(); }

protected:
    DataLibrary& inner() { return inner_; }
    const DataLibrary& inner() const { return inner_; }

private:
    DataLibrary& inner_;
};

}  // namespace kolt3::host
