// A failed selection as the policy and the command see it: the policy's
// message in Windows-1252 (the trace writes it as UTF-8 once, not twice),
// the command's in UTF-8, kept until the next EMP selection.
#include <gtest/gtest.h>

#include "host/memory/memory_host.h"

namespace kolt3::host {
namespace {

using memory::MemoryHost;

TEST(SelectionFailure, TheMessageReachesThePolicyInItsCodePageAndTheCommandInUtf8) {
    struct Case {
        File file;
        std::string utf8;
        std::string cp1252;
        bool kept;  // the command sees it as the EMP selection's failure
    };
    const Case cases[] = {
        {File::EMP, "no se puede escribir el archivo temporal de la selección en la carpeta '/x'",
         "no se puede escribir el archivo temporal de la selecci\xF3n en la carpeta '/x'", true},
        {File::EMP, "near \"no\": syntax error", "near \"no\": syntax error", true},
        {File::PRF, "no such column: AÑO", "no such column: A\xD1O", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        MemoryHost h;
        if (c.file == File::EMP) h.failEmpSelection = c.utf8;
        else h.failPrfSelection = c.utf8;
        h.setSelection(c.file, "SELECT * FROM X");
        EXPECT_EQ(h.errorCode(), 90);
        EXPECT_EQ(h.dataSourceMessage(), c.cp1252);
        EXPECT_EQ(h.empSelectionFailure(),
                  c.kept ? std::optional<std::string>(c.utf8) : std::nullopt);
    }
}

TEST(SelectionFailure, ASelectionThatRunsForgetsTheEarlierFailure) {
    MemoryHost h;
    h.failEmpSelection = "no such column: X";
    h.setSelection(File::EMP, "SELECT * FROM EMP WHERE X = 1");
    ASSERT_EQ(h.empSelectionFailure(), std::optional<std::string>("no such column: X"));
    h.setSelection(File::PRF, "SELECT * FROM PRF");  // another file's selection leaves it
    EXPECT_EQ(h.empSelectionFailure(), std::optional<std::string>("no such column: X"));
    h.failEmpSelection.reset();
    h.setSelection(File::EMP, "SELECT * FROM EMP");
    EXPECT_EQ(h.errorCode(), 0);
    EXPECT_EQ(h.empSelectionFailure(), std::nullopt);
}

}  // namespace
}  // namespace kolt3::host
