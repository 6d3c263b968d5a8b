/*
 * Converts text with iconv in a single call, reporting an unknown code page or unconvertible text
 * as a test failure.
 */
#include "tests/support/encoded_name.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace kelvaro::test {

std::string Encoded(std::string_view utf8, const std::string& codePage) {
    const iconv_t converter = iconv_open(codePage.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no iconv code page " << codePage;
        return {};
    }
    std::string input(utf8);
    // Room for four output bytes per input byte plus 8: three bytes of input get 20.
    std::string output(input.size() * 4 + 8, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        ADD_FAILURE() << utf8 << " has no form in " << codePage;
    }
    iconv_close(converter);
    // Cuts off the unused rest; after a failed conversion, what was converted before the failure
    // remains.
    output.resize(output.size() - outLeft);
    return output;
}

}  // namespace kelvaro::test
