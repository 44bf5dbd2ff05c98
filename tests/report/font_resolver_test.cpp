#include "host/report/font_resolver.h"

#include <gtest/gtest.h>

namespace kolt3::report {
namespace {

TEST(FontResolver, AnInstalledFaceIsUsedAsItIs) {
    const ResolvedFont f = resolveFont("Liberation Sans Narrow");
    EXPECT_EQ(f.family, "Liberation Sans Narrow");
    EXPECT_FALSE(f.fallback);
    EXPECT_NE(f.file.find("LiberationSansNarrow"), std::string::npos) << f.file;
    EXPECT_EQ(describeFont(f), "fuente del reporte: Liberation Sans Narrow");
}

TEST(FontResolver, AMissingFaceFallsBackToTheNarrowFace) {
    // Trailing blanks of the host's fixed text do not count.
    const ResolvedFont f = resolveFont("Kolt3 Missing Face   ");
    EXPECT_EQ(f.requested, "Kolt3 Missing Face");
    EXPECT_EQ(f.family, kFallbackFace);
    EXPECT_TRUE(f.fallback);
    EXPECT_EQ(describeFont(f), "fuente del reporte: Kolt3 Missing Face no est\xc3\xa1 instalada; "
                               "se usa Liberation Sans Narrow");
}

TEST(FontResolver, TheDefaultTypefaceIsEitherInstalledOrReplaced) {
    // Arial Narrow itself may or may not be on the machine; either way a
    // narrow face comes back and the answer says which.
    const ResolvedFont f = resolveFont("");
    EXPECT_EQ(f.requested, "Arial Narrow");
    if (f.fallback) {
        EXPECT_EQ(f.family, kFallbackFace);
    } else {
        EXPECT_EQ(f.family, "Arial Narrow");
    }
    EXPECT_FALSE(f.file.empty());
}

TEST(FontResolver, AWindows1252NameIsLookedUpInUtf8) {
    const ResolvedFont f = resolveFont("Fuente Espa\xf1ola");
    EXPECT_EQ(f.requested, "Fuente Espa\xc3\xb1ola");
    EXPECT_TRUE(f.fallback);
    EXPECT_EQ(describeFont(f), "fuente del reporte: Fuente Espa\xc3\xb1ola no est\xc3\xa1 "
                               "instalada; se usa Liberation Sans Narrow");
}

}  // namespace
}  // namespace kolt3::report
