// The pages the preview shows, as the report engine renders them.
#pragma once

#include <string>
#include <vector>

namespace kolt3::console {

class PreviewPages {
public:
    virtual ~PreviewPages() = default;
    virtual int count() const = 0;
    // A page as lines of UTF-8 text, columns lined up as on paper.
    virtual std::vector<std::string> lines(int page) const = 0;
    // The pages as a PDF; an error text (UTF-8), empty on success.
    [[nodiscard]] virtual std::string writePdf(const std::string& path) const = 0;
};

}  // namespace kolt3::console
