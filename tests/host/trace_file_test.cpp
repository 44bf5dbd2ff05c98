// The trace file's digest of what it wrote, which the run records in place
// of reading its part of the file back: it must be the digest a reader takes
// of the same bytes, however the bytes came in pieces, and it must not be
// given for a span the writer cannot vouch for.
#include "host/files/trace_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "host/files/trace_digest.h"
#include "tests/support/file_content.h"

namespace kolt3::files {
namespace {

std::string digestOf(std::string_view bytes) {
    TraceDigest digest;
    digest.add(bytes);
    return digest.text();
}

// The digests runs have recorded: the same bytes must keep them.
TEST(TraceDigest, KnownTextsKeepTheirDigests) {
    struct Case {
        const char* bytes;
        const char* digest;
    } const cases[] = {
        {"", "wf8bb92ce26585846"},
        {"x", "w13b406c23e745135"},
        {" LOC:BASEVLR 95381000 W_VLR11$ 46078500\n", "wa339bed78fb17552"},
        {" Empleado 1001 PE\xC3\x91"
         "A\n",
         "we0bc5120bef7d04b"},
    };
    for (const Case& c : cases) EXPECT_EQ(digestOf(c.bytes), c.digest) << c.bytes;
}

// Pieces of every length, words split anywhere, give the digest of the
// whole; a byte changed or one more changes it.
TEST(TraceDigest, PiecesOfAnyLengthGiveTheDigestOfTheWhole) {
    std::string bytes;
    for (int i = 0; bytes.size() < 5000; ++i)
        bytes += " línea " + std::to_string(i * 7919) + " de la traza\n";
    const std::string whole = digestOf(bytes);
    std::mt19937 random(3);
    for (std::size_t largest : {1u, 2u, 7u, 8u, 9u, 15u, 17u, 64u, 1000u}) {
        TraceDigest digest;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(1 + random() % largest, bytes.size() - at);
            digest.add(std::string_view(bytes).substr(at, n));
            at += n;
            if (random() % 5 == 0) digest.add({});
        }
        EXPECT_EQ(digest.text(), whole) << "pieces of at most " << largest;
    }
    std::string changed = bytes;
    changed[4093] ^= 1;
    EXPECT_NE(digestOf(changed), whole);
    EXPECT_NE(digestOf(bytes + " "), whole);
    EXPECT_NE(digestOf(bytes.substr(0, bytes.size() - 1)), whole);
}

// The digest taken on its own thread is the one of the same bytes taken
// at once, at any point of the stream: blocks of any size, asked for
// between them, the writer refilling the texts it is given back.
TEST(TraceDigest, TheThreadsDigestIsTheDigestOfItsBlocksInOrder) {
    std::mt19937 random(11);
    DigestThread digest;
    EXPECT_EQ(digest.text(), digestOf(""));
    std::string all;
    std::string block;
    for (int i = 0; i < 300; ++i) {
        const std::size_t size = random() % 3 == 0 ? random() % 9 : random() % 70'000;
        for (std::size_t k = 0; k < size; ++k) block += static_cast<char>(random());
        all += block;
        block = digest.add(std::move(block));
        EXPECT_TRUE(block.empty());
        if (i % 37 == 0) {
            EXPECT_EQ(digest.text(), digestOf(all)) << "after block " << i;
        }
    }
    EXPECT_EQ(digest.text(), digestOf(all));
    // Blocks still waiting when it goes away are no hindrance.
    auto leaving = std::make_unique<DigestThread>();
    for (int i = 0; i < 20; ++i) static_cast<void>(leaving->add(std::string(100'000, 'x')));
    leaving.reset();
}

class TraceFileDigest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kolt3_trace_file_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        path = (dir / "traza.trace").string();
        std::ofstream(path) << "de otra corrida\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Lines of several blocks through a writer opened on path; the bytes
    // the run added to the file.
    std::string writeRun(TraceFile& trace, long lines) {
        const std::string before = test_support::fileBytes(path);
        for (long i = 0; i < lines; ++i)
            EXPECT_EQ(trace.appendLine(" linea " + std::to_string(i) +
                                       " PE\xD1"
                                       "A   "),
                      "");
        EXPECT_EQ(trace.flush(), "");
        return test_support::fileBytes(path).substr(before.size());
    }

    std::filesystem::path dir;
    std::string path;
};

// Lines of plain ASCII are copied at once; a line feed or a character of
// the code page's upper half, wherever in the line (in its words of eight
// or in the bytes after), takes it the long way: UTF-8, and a line more a
// line feed.
TEST_F(TraceFileDigest, EveryFormOfLineIsWrittenAndCounted) {
    const std::string lines[] = {
        "",
        "a",
        "corta",
        " LOC:BASEVLR 95381000 W_VLR11$ 46078500 W_VLR12$ 49302500",
        "dos\ntres",
        "ocho1234\n",
        "\n",
        "diecis\n",
        "0123456789abcde\nf",
        "PE\xD1"
        "A",
        "01234567PE\xD1"
        "A",
        "0123456789ABCDEF\x80",
        "\xE1\xE9\xED\xF3\xFA\xF1\xD1\x9C",
        "l\xEDnea\ncon las dos",
        std::string(200, 'x') + "\n" + std::string(7, 'y'),
        std::string(1500, 'z'),
    };
    std::unique_ptr<TraceFile> trace;
    ASSERT_EQ(TraceFile::open(path, trace), "");
    const std::string before = test_support::fileBytes(path);
    std::string expected;
    long expectedLines = 0;
    for (const std::string& line : lines) {
        ASSERT_EQ(trace->appendLine(line + "   "), "");
        expected += cp1252ToUtf8(line) + "\n";
        expectedLines += 1 + static_cast<long>(std::count(line.begin(), line.end(), '\n'));
    }
    ASSERT_EQ(trace->close(), "");
    EXPECT_EQ(test_support::fileBytes(path), before + expected);
    EXPECT_EQ(trace->lines(), expectedLines);
    EXPECT_EQ(trace->bytes(), static_cast<std::int64_t>(expected.size()));
}

TEST_F(TraceFileDigest, TheDigestOfWhatItWroteIsTheReadersOne) {
    std::unique_ptr<TraceFile> trace;
    ASSERT_EQ(TraceFile::open(path, trace), "");
    const auto span = [](const std::string& bytes) {
        return static_cast<std::int64_t>(bytes.size());
    };
    // Nothing written yet: the empty span.
    EXPECT_EQ(trace->digestOfSpan(path, 0), digestOf(""));
    const std::string run = writeRun(*trace, 9000);  // past 64 KiB: several writes
    ASSERT_GT(run.size(), 128'000u);
    EXPECT_EQ(trace->digestOfSpan(path, span(run)), digestOf(run));
    // A span of another length is not what it wrote.
    EXPECT_EQ(trace->digestOfSpan(path, span(run) - 1), std::nullopt);
    EXPECT_EQ(trace->digestOfSpan(path, span(run) + 1), std::nullopt);
    ASSERT_EQ(trace->close(), "");
    EXPECT_EQ(trace->digestOfSpan(path, span(run)), digestOf(run));
}

TEST_F(TraceFileDigest, NothingForAFileItNoLongerWritesAlone) {
    std::unique_ptr<TraceFile> trace;
    ASSERT_EQ(TraceFile::open(path, trace), "");
    const std::string run = writeRun(*trace, 100);
    const auto bytes = static_cast<std::int64_t>(run.size());
    ASSERT_EQ(trace->digestOfSpan(path, bytes), digestOf(run));
    // The file rotated: path names another file, whatever its size.
    std::filesystem::rename(path, dir / "traza.trace.1");
    EXPECT_EQ(trace->digestOfSpan(path, bytes), std::nullopt);
    std::ofstream(path) << run;
    EXPECT_EQ(trace->digestOfSpan(path, bytes), std::nullopt);
    // The file gone.
    std::filesystem::remove(path);
    EXPECT_EQ(trace->digestOfSpan(path, bytes), std::nullopt);
    ASSERT_EQ(trace->close(), "");
}

TEST_F(TraceFileDigest, NothingOfBytesThatNeverReachedTheFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::unique_ptr<TraceFile> full;
    ASSERT_EQ(TraceFile::open("/dev/full", full), "");
    EXPECT_NE(full->appendLine("perdida"), "");
    // Only an empty span is what it wrote.
    EXPECT_EQ(full->digestOfSpan("/dev/full", 8), std::nullopt);
    EXPECT_EQ(full->digestOfSpan("/dev/full", 0), digestOf(""));
}

}  // namespace
}  // namespace kolt3::files
