/*
 * Keeps the selected employees in a temporary file and reads them back in the order they were
 * added. The calls go start(), add() for each row, finish() to flush and rewind, then next() until
 * it finds no more. These steps return an empty string on success and otherwise a message for the
 * user. add() and next() share an unlabelled binary layout, so their fields must agree in order
 * and width.
 */
#include "host/engine/selection_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/system_error.h"
#include "base/temp_file.h"

namespace kolt3::host {

namespace {

// A failure may leave errno at 0, as when file_ is null; EIO then keeps the message from
// describing "no error".
int lastError() { return errno != 0 ? errno : EIO; }

// Appends fields as raw bytes in the machine's own byte order, enough for a file the same process
// reads back. A text is a 32-bit length and then its bytes, so "AB" takes 6.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void text(std::string_view s) {
        whole(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
    }
    // The width written is that of the argument's type, so changing a field's type changes the
    // record.
    template <typename T> void whole(T v) {
        out_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }

private:
    std::string& out_;
};

// A row as written: read from the bytes of its record.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    // A failed read sticks: later ones return empty or zero values and consume nothing, so one
    // check after the last field covers the record.
    bool ok() const { return ok_; }
    std::string text() {
        const auto size = whole<std::uint32_t>();
        if (!ok_ || size > in_.size()) {
            ok_ = false;
            return {};
        }
        std::string s(in_.substr(0, size));
        in_.remove_prefix(size);
        return s;
    }
    // The type cannot be deduced here and must be named to match what was written; memcpy copes
    // with values at unaligned positions.
    template <typename T> T whole() {
        T v{};
        if (!ok_ || in_.size() < sizeof v) {
            ok_ = false;
            return v;
        }
        std::memcpy(&v, in_.data(), sizeof v);
        in_.remove_prefix(sizeof v);
        return v;
    }

private:
    std::string_view in_;
    bool ok_ = true;
};

}  // namespace

SelectionSpool::~SelectionSpool() { clear(); }

void SelectionSpool::clear() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    rows_ = 0;
    read_ = 0;
}

std::string SelectionSpool::folder() { return tempFolder(); }

// Flushes as well as writes, because a full disk may show only when the buffered block leaves
// memory. The local spool closes its file on return.
std::string SelectionSpool::probe() {
    SelectionSpool spool;
    if (std::string error = spool.start(); !error.empty()) return error;
    errno = 0;
    const std::string block(4096, '\0');
    if (std::fwrite(block.data(), 1, block.size(), spool.file_) != block.size() ||
        std::fflush(spool.file_) != 0)
        return spool.failure("escribir", lastError());
    return {};
}

std::string SelectionSpool::failure(const char* what, int errorNumber) const {
    return std::string("no se puede ") + what +
           " el archivo temporal de la selección en la carpeta '" + folder_ +
           "' (TMPDIR): " + systemErrorText(errorNumber);
}

// folder_ is set before anything can fail, since failure() quotes it.
std::string SelectionSpool::start() {
    clear();
    folder_ = folder();
    errno = 0;
    // Unnamed: gone with its descriptor, however the run ends.
    const int fd = openUnnamedTempFile("kolt3-seleccion");
    if (fd < 0) return failure("crear", lastError());
    // Once this succeeds, fclose closes the descriptor too; if it fails, the descriptor must be
    // closed by hand, after the message has read errno.
    file_ = ::fdopen(fd, "w+b");
    if (file_ == nullptr) {
        std::string error = failure("crear", lastError());
        ::close(fd);
        return error;
    }
    return {};
}

std::string SelectionSpool::add(const SelectedEmployee& row) {
    const EmpRecord& e = row.stored;
    // Each record starts with its size, so it is read back in one piece.
    std::string record(sizeof(std::uint32_t), '\0');
    Writer w(record);
    w.text(e.EMPLEADO.str());
    w.text(e.APELLIDOS.str());
    w.text(e.NOMBRES.str());
    w.whole(e.F_ANTIGUEDAD.day);
    w.whole(e.F_ANTIGUEDAD.month);
    w.whole(e.F_ANTIGUEDAD.year);
    w.text(e.TIPO_NOMINA);
    w.text(e.ID_ALTERNO);
    w.text(e.Rel_Laboral);
    w.text(e.Procedimto.str());
    w.whole(e.PORC_RET);
    w.whole(e.Fact_Prest);
    w.text(e.DATO_EMV);
    w.text(e.ESTADO);
    w.whole(e.IND_P_LIQ);
    // The flag tells a missing key from an empty one.
    w.whole(static_cast<std::uint8_t>(row.key ? 1 : 0));
    if (row.key) w.text(*row.key);
    // The size leaves out its own 4 bytes: a record of 60 bytes stores 56.
    const auto size = static_cast<std::uint32_t>(record.size() - sizeof(std::uint32_t));
    std::memcpy(record.data(), &size, sizeof size);
    errno = 0;
    if (file_ == nullptr || std::fwrite(record.data(), 1, record.size(), file_) != record.size())
        return failure("escribir", lastError());
    ++rows_;
    return {};
}

std::string SelectionSpool::finish() {
    errno = 0;
    // Flushed apart from the seek, so that a late write error is reported as one of writing, not
    // of reading.
    if (file_ == nullptr || std::fflush(file_) != 0) return failure("escribir", lastError());
    if (std::fseek(file_, 0, SEEK_SET) != 0) return failure("leer", lastError());
    read_ = 0;
    return {};
}

// An empty result with found false means the end; a message means failure, and row may then be
// partly overwritten.
std::string SelectionSpool::next(SelectedEmployee& row, bool& found) {
    found = false;
    // The count marks the end, not the end of the file, so a file cut short is an error.
    if (file_ == nullptr || read_ >= rows_) return {};
    std::uint32_t size = 0;
    bool read = std::fread(&size, sizeof size, 1, file_) == 1;
    if (read) {
        buffer_.resize(size);
        read = std::fread(buffer_.data(), 1, size, file_) == size;
    }
    if (!read) return failure("leer", std::ferror(file_) != 0 ? lastError() : EIO);
    Reader r(buffer_);
    EmpRecord& e = row.stored;
    e.EMPLEADO = r.text();
    e.APELLIDOS = r.text();
    e.NOMBRES = r.text();
    e.F_ANTIGUEDAD.day = r.whole<std::uint8_t>();
    e.F_ANTIGUEDAD.month = r.whole<std::uint8_t>();
    e.F_ANTIGUEDAD.year = r.whole<std::uint16_t>();
    e.TIPO_NOMINA = r.text();
    e.ID_ALTERNO = r.text();
    e.Rel_Laboral = r.text();
    e.Procedimto = r.text();
    e.PORC_RET = r.whole<double>();
    e.Fact_Prest = r.whole<double>();
    e.DATO_EMV = r.text();
    e.ESTADO = r.text();
    e.IND_P_LIQ = r.whole<std::int32_t>();
    const bool keyed = r.whole<std::uint8_t>() != 0;
    // The caller may pass the same row again, so a key from the previous employee must go.
    row.key.reset();
    if (keyed) row.key = r.text();
    if (!r.ok()) return failure("leer", std::ferror(file_) != 0 ? lastError() : EIO);
    ++read_;
    found = true;
    return {};
}

}  // namespace kolt3::host
