/*
 * Runs printPdf and printerPaper through libcups against loopback servers and checks the job id,
 * the Spanish error text and the chosen sheet that come back. Where a test needs a server, it
 * starts that first, since the port is known only then, points libcups at it with CupsServer, and
 * prints last. A successful job is checked from both ends: the result of the call, and what
 * FakePrintServer recorded of the request. Connection failures come from a closed port or from a
 * server that hangs up. The libcups server name and the environment are shared state, so these
 * tests cannot overlap within one thread.
 */
#include "host/report/cups_printer.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/report/fake_print_server.h"
#include "tests/report/report_test_support.h"

namespace kolt3::report {
namespace {

// A loopback port that nothing listens on: listened on once to learn a free
// number, then closed.
int closedPort() {
    // Filled in by listenOnLoopback through its reference parameter; the returned descriptor is
    // closed at once, so a later connection to this number is refused.
    int port = 0;
    ::close(testing::listenOnLoopback(port));
    return port;
}

// Points libcups at this server for the test's lifetime, without a default
// printer of the user's environment.
class CupsServer {
public:
    // LPDEST and PRINTER go first because libcups lets them name the default destination, which
    // would override the default the test's server reports. They stay unset afterwards.
    explicit CupsServer(const std::string& server) {
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        cupsSetServer(server.c_str());
    }
    // A null name makes libcups fall back to its own configured server, so the address of a
    // finished test does not linger.
    ~CupsServer() { cupsSetServer(nullptr); }
};

// A server that accepts connections and hangs up at once: it answers no
// request, as a broken print service would.
class HangingUpServer {
public:
    HangingUpServer() {
        fd_ = testing::listenOnLoopback(port_);
        // Started in the body, once fd_ and port_ hold their values, because the loop reads fd_
        // immediately.
        thread_ = std::thread([this] {
            while (!stop_) {
                int client = ::accept(fd_, nullptr, nullptr);
                if (client >= 0) ::close(client);
            }
        });
    }
    ~HangingUpServer() {
        // Set before the shutdown so that the loop, once its accept returns, sees the flag and
        // ends instead of accepting again.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What a print call hands back: the job id and the error text.
struct Printed {
    // Starts at a value that is neither failure (0) nor the fake's id (42), so a printPdf that
    // leaves it untouched fails the checks.
    int job = -1;
    std::string error;
};

Printed print(const std::string& pdfPath, const PrintSettings& settings) {
    Printed p;
    // printPdf reports through two channels: the returned text, empty on success, and the job id
    // it writes into its third argument.
    p.error = printPdf(pdfPath, settings, p.job);
    return p;
}

class CupsPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        pdf_ = dir_.file("listing.pdf");
        // The temporary stream closes at the end of the statement, so the 9 bytes are on disk
        // before a test body runs.
        std::ofstream(pdf_) << "%PDF-1.5\n";
    }
    // Every failure says how to go on and where the pages are kept.
    void expectGuidance(const Printed& r) {
        EXPECT_EQ(r.job, 0);
        EXPECT_NE(r.error.find("--destination Disco"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(pdf_), std::string::npos) << r.error;
        EXPECT_TRUE(std::filesystem::exists(pdf_));
    }
    testing::ScratchDir dir_;
    std::string pdf_;
};

TEST_F(CupsPrinter, AServerThatIsNotRunningIsNamed) {
    // Only a number is left of the socket by now, so connecting fails before any request is sent.
    const std::string server = "127.0.0.1:" + std::to_string(closedPort());
    CupsServer use(server);
    const Printed r = print(pdf_, {"", 2, "KOLT3", ""});
    expectGuidance(r);
    EXPECT_NE(r.error.find(
                  "no se pudo conectar con el servicio de impresi\xc3\xb3n (CUPS) en 127.0.0.1"),
              std::string::npos)
        << r.error;
    EXPECT_NE(r.error.find(": el servidor no est\xc3\xa1 disponible. "), std::string::npos)
        << r.error;
}

TEST_F(CupsPrinter, AServerThatAnswersNothingIsNamed) {
    HangingUpServer broken;
    const std::string server = "127.0.0.1:" + std::to_string(broken.port());
    CupsServer use(server);
    // An empty name needs the default printer looked up, while "Oficina" names its queue; both
    // paths must report the silent server.
    for (const char* printer : {"", "Oficina"}) {
        const Printed r = print(pdf_, {printer, 1, "KOLT3", ""});
        expectGuidance(r);
        EXPECT_NE(r.error.find("el servicio de impresi\xc3\xb3n (CUPS) en " + server +
                               " no respondi\xc3\xb3"),
                  std::string::npos)
            << r.error;
    }
}

TEST_F(CupsPrinter, TheJobReachesThePrinterWithItsCopies) {
    testing::FakePrintServer server({"Oficina", "Nomina"}, "Oficina");
    CupsServer use(server.address());
    // Appends to the 9 bytes from SetUp, giving a document of 5009 bytes to count at the server.
    std::ofstream(pdf_, std::ios::app) << std::string(5000, 'x');
    // Pages laid out for a sheet ask for it; the report's own page is
    // fitted to whatever the printer holds.
    struct Case {
        std::string printer;
        int copies;
        std::string media;
        std::string expectedPrinter;
        int expectedCopies;
        std::string expectedFit;
    };
    // In the third row 0 copies must arrive as 1; the fake records 0 when the attribute is absent,
    // so 1 proves it was sent. An empty expectedFit means that no fit-to-page was sent.
    const Case cases[] = {{"", 3, "", "Oficina", 3, "true"},
                          {"Nomina", 1, "na_letter_8.5x11in", "Nomina", 1, ""},
                          {"", 0, "iso_a4_210x297mm", "Oficina", 1, ""}};
    for (const Case& c : cases) {
        const Printed r = print(pdf_, {c.printer, c.copies, "KOLT3 listado", c.media});
        EXPECT_EQ(r.error, "") << c.printer;
        EXPECT_EQ(r.job, 42) << c.printer;
        // Safe to read once print has returned, as the fake records the document before it
        // answers. Each accepted job resets the record, so nothing carries over from the previous
        // case.
        const testing::FakePrintServer::Job job = server.job();
        EXPECT_EQ(job.printer, c.expectedPrinter);
        EXPECT_EQ(job.copies, c.expectedCopies) << c.printer;
        EXPECT_EQ(job.title, "KOLT3 listado");
        EXPECT_EQ(job.media, c.media) << c.printer;
        EXPECT_EQ(job.fitToPage, c.expectedFit) << c.printer;
        EXPECT_EQ(job.documentBytes, std::filesystem::file_size(pdf_));
    }
    EXPECT_TRUE(std::filesystem::exists(pdf_));
}

TEST_F(CupsPrinter, NoDefaultPrinterAnUnknownOneOrARefusedJobSayWhatToDo) {
    {
        // The block ends this server and its CupsServer before the refusing one is set up.
        testing::FakePrintServer server({"Oficina"}, "");
        CupsServer use(server.address());
        const Printed none = print(pdf_, {"", 1, "KOLT3", ""});
        expectGuidance(none);
        EXPECT_NE(none.error.find("no hay una impresora predeterminada"), std::string::npos)
            << none.error;
        EXPECT_NE(none.error.find("lpstat -d"), std::string::npos) << none.error;
        const Printed unknown = print(pdf_, {"Bodega", 1, "KOLT3", ""});
        expectGuidance(unknown);
        EXPECT_NE(unknown.error.find("la impresora Bodega no existe"), std::string::npos)
            << unknown.error;
        // The fake counts only jobs whose document it accepted, so 0 shows that neither failure
        // got one through.
        EXPECT_EQ(server.jobs(), 0);
    }
    // The queue exists and is the default, so the lookup succeeds and the failure can come only
    // from the refusal.
    testing::FakePrintServer refusing({"Oficina"}, "Oficina", true);
    CupsServer use(refusing.address());
    const Printed refused = print(pdf_, {"", 2, "KOLT3", ""});
    expectGuidance(refused);
    EXPECT_NE(refused.error.find("la impresora Oficina no acept\xc3\xb3 el trabajo"),
              std::string::npos)
        << refused.error;
    EXPECT_NE(refused.error.find("lpstat -p Oficina"), std::string::npos) << refused.error;
}

TEST_F(CupsPrinter, ThePrintersSheetIsItsDefaultMedia) {
    struct Case {
        std::string media;  // the printer's default; empty: it names none
        Paper expected;
    };
    const Case cases[] = {{"iso_a4_210x297mm", Paper::A4},
                          {"na_foolscap_8.5x13in", Paper::Oficio},
                          {"na_letter_8.5x11in", Paper::Carta},
                          {"na_legal_8.5x14in", Paper::Carta},  // not one of ours
                          {"", Paper::Carta}};
    for (const Case& c : cases) {
        // The sheet is fixed when the fake is built, hence a new server for each case.
        testing::FakePrintServer server({"Oficina"}, "Oficina", false, c.media);
        CupsServer use(server.address());
        EXPECT_EQ(printerPaper({"", 1, "KOLT3", ""}), c.expected) << c.media;
        EXPECT_EQ(printerPaper({"Oficina", 1, "KOLT3", ""}), c.expected) << c.media;
    }
    // With no server to ask, the sheet falls back to Carta, as it does for an unknown or absent
    // default.
    CupsServer nobody("127.0.0.1:" + std::to_string(closedPort()));
    EXPECT_EQ(printerPaper({"", 1, "KOLT3", ""}), Paper::Carta);
}

TEST_F(CupsPrinter, AMissingPdfIsNamed) {
    const std::string missing = dir_.file("none.pdf");
    const Printed r = print(missing, {"", 1, "KOLT3", ""});
    // expectGuidance does not fit here, since it requires the PDF to exist.
    EXPECT_EQ(r.job, 0);
    EXPECT_NE(r.error.find(missing), std::string::npos) << r.error;
}

}  // namespace
}  // namespace kolt3::report
