// The host's system library.
#pragma once

namespace kolt3::host {

class SystemLibrary {
public:
    virtual ~SystemLibrary() = default;
    // Device dialog: leaves GLOBALRESPONSE = 1 when the user confirmed an
    // output device, with SYF:DESTINO, SYF:TMPFILE and the print settings.
    virtual void O_GETDEV() = 0;
};

}  // namespace kolt3::host
