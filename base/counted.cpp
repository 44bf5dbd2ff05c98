#include "base/counted.h"

namespace kolt3 {

std::string_view nounFor(long long n, std::string_view singular, std::string_view plural) {
    return n == 1 || n == -1 ? singular : plural;
}

std::string counted(long long n, std::string_view singular, std::string_view plural) {
    std::string text = std::to_string(n);
    text += ' ';
    text += nounFor(n, singular, plural);
    return text;
}

}  // namespace kolt3
