/*
 * Streams each table from the source into COPY ... FROM STDIN, gathering encoded rows in a block
 * that is sent whenever it grows large. The connection stays in copy mode from the start of a
 * table until its end is sent and its results are read, so nothing else can run on it meanwhile.
 */
#include "host/postgres/table_copy.h"

#include "host/postgres/schema.h"

namespace kolt3::postgres {

namespace {

// A value in COPY's text form.
void appendCopyValue(std::string& out, const std::optional<std::string_view>& value) {
    // Null is written as \N, while an empty text adds nothing, so the two stay distinct.
    if (!value) {
        out += "\\N";
        return;
    }
    // Tab separates columns, newline ends a row and backslash starts an escape, so inside a value
    // each is written as two characters.
    for (const char ch : *value) {
        if (ch == '\\') out += "\\\\";
        else if (ch == '\t') out += "\\t";
        else if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else out += ch;
    }
}

void putCopyData(Connection& to, std::string& block) {
    if (PQputCopyData(to.get(), block.data(), static_cast<int>(block.size())) != 1)
        throw host::DataSourceError(PQerrorMessage(to.get()));
    block.clear();
}

}  // namespace

void copyTables(host::TableSource& from, Connection& to) {
    std::vector<std::optional<std::string_view>> values;
    for (const std::string& table : schemaTables()) {
        const std::unique_ptr<host::TableRows> rows = from.rows(table);
        std::string names;
        // Naming the columns in the source's order lets the values go out by position.
        for (const std::string& column : rows->columns())
            names += (names.empty() ? "" : ", ") + column;
        PGresult* started =
            PQexec(to.get(), ("COPY " + table + " (" + names + ") FROM STDIN").c_str());
        const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
        // The message belongs to the result, so it is copied before PQclear.
        const std::string refused = copying ? "" : PQresultErrorMessage(started);
        PQclear(started);
        if (!copying) throw host::DataSourceError(table + ": " + refused);
        std::string block;
        while (rows->next(values)) {
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i > 0) block += '\t';
                appendCopyValue(block, values[i]);
            }
            block += '\n';
            // Checked after whole rows, so a block passes 1048576 bytes by at most one row.
            if (block.size() > (1 << 20)) putCopyData(to, block);
        }
        if (!block.empty()) putCopyData(to, block);
        if (PQputCopyEnd(to.get(), nullptr) != 1)
            throw host::DataSourceError(PQerrorMessage(to.get()));
        // Rows the server refuses show up here; reading until null ends the COPY and frees the
        // connection for the next table.
        while (PGresult* r = PQgetResult(to.get())) {
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            const std::string message = ok ? "" : PQresultErrorMessage(r);
            PQclear(r);
            if (!ok) throw host::DataSourceError(table + ": " + message);
        }
    }
}

}  // namespace kolt3::postgres
