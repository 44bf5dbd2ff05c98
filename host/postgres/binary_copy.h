// The rows of a COPY ... TO STDOUT (FORMAT binary) as they arrive on a
// connection: a row at a time, each field as its bytes (NULL: none), so a
// reader of many rows decodes each value once, without texts in between.
#pragma once

#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kolt3::postgres {

class BinaryCopy {
public:
    // conn: a connection whose copy has begun (PGRES_COPY_OUT read).
    explicit BinaryCopy(PGconn* conn) : conn_(conn) {}
    ~BinaryCopy() { PQfreemem(data_); }
    BinaryCopy(const BinaryCopy&) = delete;
    BinaryCopy& operator=(const BinaryCopy&) = delete;

    enum class Got {
        Row,     // fields() holds the next row
        End,     // the copy ended well
        Failed,  // the copy failed: failure() says why
    };
    Got next();
    // The row's fields, valid until the next call of next().
    const std::vector<std::optional<std::string_view>>& fields() const { return fields_; }
    // The failed copy's result (the caller clears it; none when the
    // connection failed or the bytes were not a copy's).
    PGresult* failure() { return std::exchange(failure_, nullptr); }

    static std::uint32_t be32(const char* p);
    static std::uint64_t be64(const char* p);

private:
    // The next copy message into data_; false at the end of the copy.
    bool message();
    Got failed(PGresult* r);

    PGconn* conn_;
    char* data_ = nullptr;
    std::size_t size_ = 0, at_ = 0;
    bool header_ = false;
    bool done_ = false;
    PGresult* failure_ = nullptr;
    std::vector<std::optional<std::string_view>> fields_;
};

}  // namespace kolt3::postgres
