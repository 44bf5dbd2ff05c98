#include "host/postgres/binary_copy.h"

#include <cstring>

namespace kolt3::postgres {

namespace {

constexpr char kSignature[] = "PGCOPY\n\377\r\n";  // and a zero byte: 11 bytes

}  // namespace

std::uint32_t BinaryCopy::be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) |
           std::uint32_t{u[3]};
}

std::uint64_t BinaryCopy::be64(const char* p) {
    return (std::uint64_t{be32(p)} << 32) | be32(p + 4);
}

BinaryCopy::Got BinaryCopy::failed(PGresult* r) {
    done_ = true;
    PQclear(failure_);
    failure_ = r;
    return Got::Failed;
}

bool BinaryCopy::message() {
    PQfreemem(data_);
    data_ = nullptr;
    size_ = at_ = 0;
    const int n = PQgetCopyData(conn_, &data_, 0);
    if (n > 0) {
        size_ = static_cast<std::size_t>(n);
        return true;
    }
    data_ = nullptr;
    return false;
}

BinaryCopy::Got BinaryCopy::next() {
    if (done_) return failure_ != nullptr ? Got::Failed : Got::End;
    // The server sends a row a message, the header before the first.
    if (at_ >= size_ && !message()) {
        // The end of the copy (or a failure): its result says which.
        PGresult* r = PQgetResult(conn_);
        if (r == nullptr || PQresultStatus(r) != PGRES_COMMAND_OK) return failed(r);
        PQclear(r);
        while (PGresult* more = PQgetResult(conn_)) PQclear(more);
        done_ = true;
        return Got::End;
    }
    const auto have = [&](std::size_t bytes) { return size_ - at_ >= bytes; };
    if (!header_) {
        // Signature, flags, then the length of an extension to skip.
        if (!have(19) || std::memcmp(data_, kSignature, 11) != 0) return failed(nullptr);
        at_ = 19;
        const std::size_t extension = be32(data_ + 15);
        if (!have(extension)) return failed(nullptr);
        at_ += extension;
        header_ = true;
        if (at_ >= size_) return next();
    }
    if (!have(2)) return failed(nullptr);
    const auto count = static_cast<std::int16_t>(
        (static_cast<unsigned>(static_cast<unsigned char>(data_[at_])) << 8) |
        static_cast<unsigned char>(data_[at_ + 1]));
    at_ += 2;
    if (count == -1) {  // the trailer: the end follows
        at_ = size_;
        return next();
    }
    if (count < 0) return failed(nullptr);
    fields_.resize(static_cast<std::size_t>(count));
    // Each field: its length (-1: NULL), then its bytes.
    for (auto& field : fields_) {
        if (!have(4)) return failed(nullptr);
        const auto length = static_cast<std::int32_t>(be32(data_ + at_));
        at_ += 4;
        if (length < 0) {
            field.reset();
            continue;
        }
        if (!have(static_cast<std::size_t>(length))) return failed(nullptr);
        field = std::string_view(data_ + at_, static_cast<std::size_t>(length));
        at_ += static_cast<std::size_t>(length);
    }
    return Got::Row;
}

}  // namespace kolt3::postgres
