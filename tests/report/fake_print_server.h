// A print service on a loopback port that speaks just enough IPP for the
// printing tests: the default printer, printer attributes, job creation and
// documents. It records what the jobs asked for.
#pragma once

#include <poll.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kolt3::report::testing {

// A socket listening on a free port of the loopback address; port: that port.
inline int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one; getsockname reads the choice back
    // below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 8);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // The caller owns the descriptor. It already listens, so clients can connect and queue before
    // anyone calls accept.
    return fd;
}

// One thread accepts connections and one more serves each of them, while the test reads the
// results from its own. Construction is enough to start it; destruction waits for all of these
// threads.
class FakePrintServer {
public:
    // Defaults stand for attributes the request did not carry: 0 copies, or an empty string.
    struct Job {
        std::string printer;
        std::string title;
        int copies = 0;
        std::string fitToPage;
        std::string media;
        std::size_t documentBytes = 0;
    };

    // printers: the queues it knows; defaultPrinter: empty for none;
    // refuse: every job is refused as by a printer that accepts none;
    // media: the sheet every printer holds (its media-default), empty for none.
    FakePrintServer(std::set<std::string> printers, std::string defaultPrinter, bool refuse = false,
                    std::string media = "")
        : printers_(std::move(printers)), default_(std::move(defaultPrinter)), refuse_(refuse),
          media_(std::move(media)) {
        // Listening comes before the thread starts, so run has a valid descriptor and address() a
        // real port as soon as the constructor returns.
        fd_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { run(); });
    }
    ~FakePrintServer() {
        // The order matters: the flag ends the loops, joining the accepting thread stops
        // connections_ from growing, and only then can its threads be joined and the descriptor
        // closed.
        stop_ = true;
        thread_.join();
        for (std::thread& t : connections_) t.join();
        ::close(fd_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Returns a copy made under the lock, so the caller's record stays fixed while connection
    // threads handle further requests.
    Job job() const {
        std::lock_guard lock(mutex_);
        return job_;
    }
    int jobs() const { return jobs_; }

private:
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // Waits at most 50 ms, so that the stop flag is noticed even when nobody connects. A
            // timeout and a poll error both go round again.
            if (::poll(&p, 1, 50) <= 0) continue;
            http_t* http = httpAcceptConnection(fd_, 1);
            if (!http) continue;
            // Each connection on its own thread: a client may open a new
            // one while an idle one stays open.
            connections_.emplace_back([this, http] {
                serve(http);
                httpClose(http);
            });
        }
    }

    // Handles requests one after another on a kept-open connection, until the client hangs up,
    // something other than a POST arrives or the server stops.
    void serve(http_t* http) {
        char resource[1024];
        while (!stop_) {
            while (!httpWait(http, 50))
                if (stop_) return;
            http_state_t state = httpReadRequest(http, resource, sizeof resource);
            if (state != HTTP_STATE_POST) return;
            http_status_t status;
            // Consumes the header lines; the status stays at CONTINUE until the blank line that
            // ends them.
            while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {}
            if (status != HTTP_STATUS_OK) return;
            // A client that sent this expectation may hold back its body until it gets the interim
            // reply, so it must go out before reading.
            if (httpGetExpect(http) == HTTP_STATUS_CONTINUE)
                httpWriteResponse(http, HTTP_STATUS_CONTINUE);
            ipp_t* request = ippNew();
            ipp_state_t read;
            // Stops at the end of the IPP attributes. Whatever remains of the HTTP body after them
            // is the document.
            while ((read = ippRead(http, request)) != IPP_STATE_DATA)
                if (read == IPP_STATE_ERROR) break;
            std::size_t document = 0;
            char buffer[8192];
            ssize_t n;
            // Reads the body to its end even though only the size is kept; leftover bytes would be
            // taken for the next request on this connection.
            while ((n = httpRead2(http, buffer, sizeof buffer)) > 0)
                document += static_cast<std::size_t>(n);
            ipp_t* response = answer(request, document);
            // Drops the request's header fields, which share this connection object and would
            // otherwise go out with the response.
            httpClearFields(http);
            httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
            // The length has to be set before the headers are written, and tells the client where
            // this response ends on the open connection.
            httpSetLength(http, ippLength(response));
            httpWriteResponse(http, HTTP_STATUS_OK);
            ipp_state_t written;
            while ((written = ippWrite(http, response)) != IPP_STATE_DATA)
                if (written == IPP_STATE_ERROR) break;
            ippDelete(response);
            ippDelete(request);
        }
    }

    void describePrinter(ipp_t* response, const std::string& name) {
        // Carries this server's own port, so follow-up requests come back here, and ends in the
        // queue name that printerOf extracts.
        const std::string uri = "ipp://" + address() + "/printers/" + name;
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr,
                     name.c_str());
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                     uri.c_str());
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
                     "file:///dev/null");
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", !refuse_);
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
        // Leaves the attribute out altogether rather than sending an empty keyword, which is how a
        // printer names no default sheet.
        if (!media_.empty())
            ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr,
                         media_.c_str());
    }

    static std::string printerOf(ipp_t* request) {
        ipp_attribute_t* uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI);
        std::string text = uri ? ippGetString(uri, 0, nullptr) : "";
        std::string::size_type slash = text.rfind('/');
        return slash == std::string::npos ? text : text.substr(slash + 1);
    }

    // Builds the reply, which the caller must delete. A new response starts out as successful, so
    // only failures set a status.
    ipp_t* answer(ipp_t* request, std::size_t document) {
        ipp_t* response = ippNewResponse(request);
        const std::string printer = printerOf(request);
        switch (ippGetOperation(request)) {
            case IPP_OP_CUPS_GET_DEFAULT:
                if (default_.empty()) ippSetStatusCode(response, IPP_STATUS_ERROR_NOT_FOUND);
                else describePrinter(response, default_);
                break;
            case IPP_OP_GET_PRINTER_ATTRIBUTES:
                if (printers_.count(printer)) describePrinter(response, printer);
                else ippSetStatusCode(response, IPP_STATUS_ERROR_NOT_FOUND);
                break;
            case IPP_OP_CREATE_JOB:
            case IPP_OP_PRINT_JOB: {
                // Refusal takes precedence over an unknown queue. Either way the break comes
                // before the lock, leaving the last accepted job's record untouched.
                if (refuse_ || !printers_.count(printer)) {
                    ippSetStatusCode(response, refuse_ ? IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS
                                                       : IPP_STATUS_ERROR_NOT_FOUND);
                    break;
                }
                std::lock_guard lock(mutex_);
                // Starts from an empty record so that an attribute missing from this request does
                // not show the previous job's value.
                job_ = Job{};
                job_.printer = printer;
                if (ipp_attribute_t* a = ippFindAttribute(request, "job-name", IPP_TAG_NAME))
                    job_.title = ippGetString(a, 0, nullptr);
                if (ipp_attribute_t* a = ippFindAttribute(request, "copies", IPP_TAG_INTEGER))
                    job_.copies = ippGetInteger(a, 0);
                // Looked up with any type, because the value may come as a boolean or as text;
                // both end up as a string.
                if (ipp_attribute_t* a = ippFindAttribute(request, "fit-to-page", IPP_TAG_ZERO))
                    job_.fitToPage = ippGetValueTag(a) == IPP_TAG_BOOLEAN
                                         ? (ippGetBoolean(a, 0) ? "true" : "false")
                                         : ippGetString(a, 0, nullptr);
                if (ipp_attribute_t* a = ippFindAttribute(request, "media", IPP_TAG_ZERO))
                    job_.media = ippGetString(a, 0, nullptr);
                // Adds the whole document for Print-Job and 0 for Create-Job, whose bytes follow
                // in Send-Document.
                job_.documentBytes += document;
                ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 42);
                ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
                break;
            }
            case IPP_OP_SEND_DOCUMENT: {
                std::lock_guard lock(mutex_);
                job_.documentBytes += document;
                // A job made by Create-Job counts only here, when its document arrives, so a
                // creation alone leaves the count unchanged.
                ++jobs_;
                ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 42);
                break;
            }
            // Other operations get an empty successful response.
            default: break;
        }
        // Print-Job brings its document along and no Send-Document follows, so it is counted here,
        // unless it was refused.
        if (ippGetOperation(request) == IPP_OP_PRINT_JOB &&
            ippGetStatusCode(response) == IPP_STATUS_OK)
            ++jobs_;
        return response;
    }

    // This and the other constructor settings do not change once the threads run, so they are read
    // without the lock.
    std::set<std::string> printers_;
    std::string default_;
    bool refuse_;
    std::string media_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> jobs_{0};
    // Guards job_; mutable so that the const job() can lock it.
    mutable std::mutex mutex_;
    Job job_;
    std::thread thread_;
    std::vector<std::thread> connections_;  // touched by the accepting thread and the destructor
};

}  // namespace kolt3::report::testing
