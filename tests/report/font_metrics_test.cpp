#include "host/report/font_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kolt3::report {
namespace {

// The metrics of a font as a thread that asks for nothing else gets them.
const FaceMetrics* firstAsk(const host::ReportFont& font) {
    const FaceMetrics* metrics = nullptr;
    std::thread([&] { metrics = &faceMetrics(font); }).join();
    return metrics;
}

host::ReportFont font(const std::string& typeface, int size, int style) {
    host::ReportFont f;
    f.typeface = typeface;
    f.size = size;
    f.style = style;
    return f;
}

// A report asks for its font once a band; whichever font was asked for
// before, each one gets its own face's advances and glyphs.
TEST(FaceMetrics, EachFontGetsItsOwnFaceWhateverWasAskedBefore) {
    const std::vector<host::ReportFont> fonts = {
        font("Arial Narrow", 8, 400),
        font("Arial Narrow", 10, 400),
        font("Arial Narrow", 8, 700),
        font("Liberation Serif", 8, 400),
        font("Arial Narrow   ", 8, 400),  // the blanks a picture pads with
        font("", 8, 400),                 // the default typeface
        font("Arial Narrow", 0, 0),       // a size and weight out of bounds
    };
    std::vector<const FaceMetrics*> expected;
    for (const host::ReportFont& f : fonts) expected.push_back(firstAsk(f));
    // The fonts that name the same face, size and weight share it; the
    // others do not.
    EXPECT_EQ(expected[4], expected[0]);
    EXPECT_EQ(expected[5], expected[0]);
    EXPECT_NE(expected[1], expected[0]);
    EXPECT_NE(expected[2], expected[0]);
    EXPECT_NE(expected[3], expected[0]);
    EXPECT_NE(expected[6], expected[0]);

    const std::vector<std::string> texts = {"GARCIA LOPEZ MARIA", "1.234.567", "\xc1\xd1\xe9", "W"};
    // Every font after every other one, and each twice in a row.
    for (std::size_t before = 0; before < fonts.size(); ++before) {
        for (std::size_t asked = 0; asked < fonts.size(); ++asked) {
            SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(asked));
            (void)faceMetrics(fonts[before]);
            for (int time = 0; time < 2; ++time) {
                const FaceMetrics& got = faceMetrics(fonts[asked]);
                ASSERT_EQ(&got, expected[asked]);
                for (const std::string& text : texts)
                    EXPECT_EQ(got.width(text), expected[asked]->width(text)) << text;
            }
        }
    }
    // The table tells fonts apart: a larger size is wider, a serif face
    // is wider than the narrow one.
    EXPECT_GT(expected[1]->width(texts[0]), expected[0]->width(texts[0]));
    EXPECT_GT(expected[3]->width(texts[0]), expected[0]->width(texts[0]));
}

}  // namespace
}  // namespace kolt3::report
