// A host whose data lives in a database (an SQLite file or a PostgreSQL
// server): what the command needs beyond the data library and the payroll
// functions to run the policy on it and report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/engine/host_core.h"
#include "host/engine/payroll_amounts.h"
#include "host/trace_sink.h"

namespace kolt3::host {

class DatabaseHost : public HostCore {
public:
    // The file or the server's address as the user gave it (without a
    // password).
    virtual const std::string& name() const = 0;

    // CPT:RECORD of the run's concept (code in UTF-8). Throws
    // DataSourceError "la base de datos F: el concepto X no existe en CPT".
    virtual void loadConcept(std::string_view utf8Code) = 0;
    // VSY:RECORD from the first row of VSY (zeros when it has none).
    virtual void loadSystemValues() = 0;
    // Where RRU appends go; nullptr (the default): they are dropped.
    virtual void setTraceSink(TraceSink* sink) = 0;

    // One transaction per run. They throw DataSourceError when the
    // database refuses (a busy database, a full disk); rollbackRun never
    // throws and does nothing when no run is open.
    virtual void beginRun() = 0;
    virtual void commitRun() = 0;
    virtual void rollbackRun() = 0;
    // The policy is done with the run's rows (before the run is recorded):
    // what the host reads ahead for it ends.
    virtual void endWalk() {}

    // What the command reports.
    virtual long empSelections() const = 0;
    virtual long empRowsFetched() const = 0;
    virtual long empRowsUpdated() const = 0;
    // Employee records written back, whether or not a value changed.
    virtual long empPuts() const = 0;
    // Rows of the current employee selection, for the command's progress.
    virtual std::size_t empRowsSelected() const = 0;
    // Statements sent to the database, for the benchmarks.
    virtual long statementsRun() const = 0;
    // Lines for the user about the database, e.g. the lookup indexes made
    // when it was opened.
    virtual const std::vector<std::string>& notes() const = 0;
    // The days of history read for each employee.
    virtual DayRange historyDays() const = 0;
};

}  // namespace kolt3::host
