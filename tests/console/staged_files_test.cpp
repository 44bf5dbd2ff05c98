// The files of a run staged until it is saved: published under their final
// names with what the command reports of them, print jobs sent only then
// (a refused one keeps its PDF), and nothing left of a run not saved.
#include "host/console/staged_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_content.h"
#include "tests/support/scratch_folder_test.h"

namespace kolt3::console {
namespace {

namespace fs = std::filesystem;
using test_support::fileBytes;

// Stages outputs in a scratch folder and checks what the folder holds and what StagedFiles reports
// before and after publish(), drop() and discard(). The staged() helper registers a final name,
// gets back a temporary path and writes the bytes there. That temporary path is then the key for
// the later calls: line count, print job, error text and drop. Publishing or discarding empties
// the list, which lets one StagedFiles serve several rounds.
class StagedFilesTest : public test_support::ScratchFolderTest {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The visible files of the folder (the staged ones are hidden).
    std::set<std::string> visible() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (!name.starts_with(".") && e.is_regular_file()) names.insert(name);
        }
        return names;
    }
    std::string staged(OutputKind kind, const std::string& name, const std::string& bytes,
                       bool printed = false) {
        std::string temporary;
        // An empty return means the name was accepted; the path to write to comes back through the
        // third argument.
        EXPECT_EQ(files.stage(kind, path(name), temporary, printed), "");
        EXPECT_NE(temporary, "");
        // The stream is a temporary object, so it is flushed and closed at the end of this
        // statement and the bytes are on disk before any publish().
        std::ofstream(temporary) << bytes;
        return temporary;
    }

    // Built anew for each test but shared by the rounds of a loop inside one, so a round relies on
    // publish() having left nothing staged.
    StagedFiles files;
};

TEST_F(StagedFilesTest, PublishedFilesTakeTheirNamesWithWhatTheCommandReports) {
    const std::string listing = staged(OutputKind::Listing, "lista.syt", "a\r\nb\r\n");
    files.setLines(listing, 2);
    staged(OutputKind::Pdf, "lista.pdf", "%PDF", true);
    EXPECT_EQ(files.finalNames(), (std::vector<std::string>{path("lista.syt"), path("lista.pdf")}));
    // Neither final name may exist yet, although both files have already been written under their
    // temporary names.
    EXPECT_TRUE(visible().count("lista.syt") == 0 && visible().count("lista.pdf") == 0);

    const StagedFiles::Published p = files.publish(path("lista"));
    EXPECT_TRUE(p.log.empty());
    EXPECT_TRUE(p.failures.empty());
    // True here without any print job, because the PDF was staged with the printed flag set.
    EXPECT_TRUE(p.printed) << "the PDF asked for as a file is the printed report";
    ASSERT_EQ(p.written.size(), 2u);
    // The entries come in the order of staging: the listing first, with the 2 lines given to
    // setLines(), then the PDF.
    EXPECT_EQ(p.written[0].kind, OutputKind::Listing);
    EXPECT_EQ(p.written[0].name, path("lista.syt"));
    EXPECT_EQ(p.written[0].lines, 2);
    EXPECT_EQ(p.written[1].kind, OutputKind::Pdf);
    EXPECT_EQ(fileBytes(path("lista.syt")), "a\r\nb\r\n");
    EXPECT_EQ(fileBytes(path("lista.pdf")), "%PDF");
    EXPECT_TRUE(files.finalNames().empty());
}

// The printer gets the PDF only once the run is saved: taken, it leaves no
// file; refused, the PDF stays under its name and the error names it.
TEST_F(StagedFilesTest, APrintJobIsSentOnlyWhenPublishedAndARefusedOneKeepsItsPdf) {
    struct Case {
        const char* what;
        bool refused;
    } const cases[] = {{"taken", false}, {"refused", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is not there only returns false, so the first round needs no check.
        fs::remove(path("lista.pdf"));
        const std::string temporary = staged(OutputKind::Pdf, "lista.pdf", "%PDF");
        std::vector<std::string> sent;
        // The job reads the PDF when it is called, so the file must be complete and still on disk
        // at that moment. An empty return means the printer took it; other text is the error.
        files.setPrintJob(temporary, [&](const std::string& pdf) {
            sent.push_back(fileBytes(pdf));
            return c.refused ? "la impresora no recibió " + pdf : std::string();
        });
        EXPECT_TRUE(sent.empty()) << "nothing is printed before the run is saved";
        const StagedFiles::Published p = files.publish(path("lista"));
        EXPECT_EQ(sent, (std::vector<std::string>{"%PDF"}));
        EXPECT_EQ(p.printed, !c.refused);
        if (c.refused) {
            const std::string error = "la impresora no recibió " + path("lista.pdf");
            EXPECT_EQ(p.failures, (std::vector<std::string>{error}));
            // A refusal is reported twice: the bare error in failures, and the same text behind a
            // prefix in the log.
            EXPECT_EQ(p.log, (std::vector<std::string>{" Impresion no realizada: " + error}));
            ASSERT_EQ(p.written.size(), 1u);
            EXPECT_EQ(p.written[0].name, path("lista.pdf"));
            EXPECT_EQ(fileBytes(path("lista.pdf")), "%PDF");
        } else {
            EXPECT_TRUE(p.failures.empty());
            // A job the printer took is not listed as written, since its PDF is gone.
            EXPECT_TRUE(p.written.empty());
        }
        EXPECT_EQ(visible(),
                  c.refused ? std::set<std::string>{"lista.pdf"} : std::set<std::string>{});
    }
}

TEST_F(StagedFilesTest, ErrorsNameTheFinalFileAndARunNotSavedLeavesTheEarlierOnes) {
    // An earlier file already holds the final name; staging a new one must not touch it before
    // publish().
    std::ofstream(path("lista.syt")) << "anterior";
    const std::string temporary = staged(OutputKind::Listing, "lista.syt", "nuevo");
    // The temporary path appears twice in the message to show that each occurrence is replaced,
    // not just the first.
    EXPECT_EQ(files.namedAsFinal("no se pudo cerrar " + temporary + " (" + temporary + ")",
                                 temporary),
              "no se pudo cerrar " + path("lista.syt") + " (" + path("lista.syt") + ")");
    EXPECT_EQ(files.namedAsFinal("sin nombre", temporary), "sin nombre");
    EXPECT_EQ(files.namedAsFinal(temporary, "otro"), temporary)
        << "only a staged file's name is replaced";
    // Dropping one file deletes it and forgets its name while the listing stays staged; discard()
    // below then does the same for what remains.
    const std::string dropped = staged(OutputKind::Index, "lista.wsy", "indice");
    files.drop(dropped);
    EXPECT_FALSE(fs::exists(dropped));
    EXPECT_EQ(files.finalNames(), (std::vector<std::string>{path("lista.syt")}));
    files.discard();
    EXPECT_TRUE(files.finalNames().empty());
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(fileBytes(path("lista.syt")), "anterior");
    // After discard() a publish() has nothing to move, so it cannot bring the dropped run back.
    EXPECT_TRUE(files.publish(path("lista")).written.empty());
}

}  // namespace
}  // namespace kolt3::console
