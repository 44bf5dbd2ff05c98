/*
 * Checks the table descriptions from which the reference and history schemas are made. The first
 * test walks the real schemas and looks for slips that the compiler cannot see, since keys and
 * indexes name their columns by text. The others use small schemas built on the spot, or known
 * names, to fix lookups, column lists, the treatment of codes in indexes and the order of the
 * reference tables. Unknown names end in std::out_of_range, and the walk relies on that to check
 * the indexes.
 */
#include "host/engine/schema_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kolt3::host {
namespace {

// The names a key lists ("A, B").
std::vector<std::string> keyColumns(const char* key) {
    std::vector<std::string> names;
    std::string rest = key;
    // The step after the push drops the name and its separator: "A, B" gives "A", leaves "B", and
    // the loop ends with the last name still to be added. A key of one column skips the loop. The
    // separator is a comma and one blank; "A,B" would come out as a single name.
    for (std::size_t comma; (comma = rest.find(", ")) != std::string::npos;
         rest = rest.substr(comma + 2))
        names.push_back(rest.substr(0, comma));
    names.push_back(rest);
    return names;
}

// Every key and index of both schemas names columns its table has, and no
// table or column is described twice: a slip here would make a schema
// that one database refuses and the other takes.
TEST(SchemaTables, KeysAndIndexesNameColumnsOfTheirTables) {
    // Declared outside the loop over schemas, so a table name may not appear in both of them
    // either.
    std::set<std::string> tables;
    for (const SchemaSpec* schema : {&referenceSchema(), &historySchema()}) {
        for (const TableDef& table : schema->tables) {
            SCOPED_TRACE(table.name);
            EXPECT_TRUE(tables.insert(table.name).second);
            std::set<std::string> columns;
            int runIds = 0;
            for (const ColumnDef& c : table.columns) {
                EXPECT_TRUE(columns.insert(c.name).second) << c.name;
                runIds += c.type == ColumnType::RunId ? 1 : 0;
            }
            EXPECT_LE(runIds, 1);
            if (table.primaryKey != nullptr) {
                // A table with a RunId column already has its key in it, so a second one declared
                // in primaryKey would conflict.
                EXPECT_EQ(runIds, 0) << "a RunId column is the table's key";
                for (const std::string& key : keyColumns(table.primaryKey))
                    EXPECT_EQ(columns.count(key), 1u) << key;
            }
        }
        // Started afresh for each schema: index names must differ within a schema, not between the
        // two.
        std::set<std::string> names;
        for (const IndexDef& index : schema->indexes) {
            SCOPED_TRACE(index.name);
            EXPECT_TRUE(names.insert(index.name).second);
            EXPECT_NE(index.made, 0u);
            // Both lookups throw for a name they do not know, so getting through without an
            // exception is the check.
            for (const char* column : index.columns)
                EXPECT_NO_THROW(schema->table(index.table).column(column));
        }
    }
}

TEST(SchemaTables, LookupsFailLoudlyForUnknownNames) {
    EXPECT_THROW(referenceSchema().table("KOLT3_RUN"), std::out_of_range);
    // EMP is a reference table; asking the history schema for it must not fall through to the
    // other schema.
    EXPECT_THROW(historySchema().table("EMP"), std::out_of_range);
    EXPECT_THROW(referenceSchema().table("EMP").column("NOMBRE"), std::out_of_range);
}

TEST(SchemaTables, ColumnNames) {
    const TableDef table{"T",
                         {{"ID", ColumnType::RunId},
                          {"A", ColumnType::Code},
                          {"B", ColumnType::Real}}};
    // A single column shows that no separator is added.
    const TableDef one{"U", {{"X", ColumnType::Text}}};
    struct Case {
        const TableDef* table;
        std::string_view prefix;
        bool withRunId;
        std::string names;
    };
    const std::vector<Case> cases = {
        {&table, "", true, "ID, A, B"}, {&table, "t.", true, "t.ID, t.A, t.B"},
        {&table, "", false, "A, B"},    {&table, "t.", false, "t.A, t.B"},
        {&one, "", false, "X"},
    };
    // The prefix goes before each name, not once before the list, and leaving out the RunId column
    // leaves no comma at the front: "t.A, t.B".
    for (const Case& c : cases)
        EXPECT_EQ(columnNames(*c.table, c.prefix, c.withRunId), c.names) << c.names;
}

// Codes compare without trailing blanks, so the indexes on them must too;
// an index that keeps the codes as stored is the exception.
TEST(SchemaTables, WhichIndexedColumnsAreCodes) {
    // Index J covers the same CODE column as I, but its last flag keeps the codes as stored, so
    // the answer depends on the index as well as on the column type.
    const SchemaSpec schema{{{"T",
                              {{"CODE", ColumnType::Code},
                               {"STATE", ColumnType::PaddedCode},
                               {"NAME", ColumnType::NoCaseText},
                               {"N", ColumnType::Integer}}}},
                            {{"I", "T", {"CODE", "STATE", "NAME", "N"}},
                             {"J", "T", {"CODE"}, kFileRun, false, true}}};
    const IndexDef& i = schema.indexes[0];
    EXPECT_TRUE(indexedAsCode(schema, i, "CODE"));
    EXPECT_TRUE(indexedAsCode(schema, i, "STATE"));
    EXPECT_FALSE(indexedAsCode(schema, i, "NAME"));
    EXPECT_FALSE(indexedAsCode(schema, i, "N"));
    EXPECT_FALSE(indexedAsCode(schema, schema.indexes[1], "CODE"));
    // A name that is not there throws and does not pass for a column that is no code.
    EXPECT_THROW(indexedAsCode(schema, i, "OTHER"), std::out_of_range);
}

TEST(SchemaTables, ReferenceTablesInCreationOrder) {
    // The vector is compared in order, so adding or moving a reference table means changing this
    // list too.
    EXPECT_EQ(referenceTableNames(),
              (std::vector<std::string>{"EMP", "PRF", "VSY", "CPT", "CPT_PARAM", "AGRUPACION",
                                        "NOMINA_HIST", "TABLA_RET", "VALOR_LEGAL", "VARIABLE_TRAB",
                                        "AUSENCIA", "TNM", "EMV"}));
}

}  // namespace
}  // namespace kolt3::host
