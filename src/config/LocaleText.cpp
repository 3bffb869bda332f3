#include "config/LocaleText.h"

#include "config/InOutError.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <memory>
#include <type_traits>

namespace quelmora::config {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

struct CloseConverter {
    void operator()(iconv_t converter) const noexcept { iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, CloseConverter>;

Converter openConverter(const char* codeSet) {
    const iconv_t converter = iconv_open("UTF-8", codeSet);
    // iconv_open's failure value is the handle (iconv_t)-1.
    if (converter == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
        throw InOutError(errno);
    return Converter(converter);
}

} // namespace

std::string textToUtf8(std::string_view bytes, const char* codeSet) {
    const Converter converter = openConverter(codeSet);
    std::string text;
    char* input = const_cast<char*>(bytes.data()); // iconv's interface; it never writes through it
    std::size_t inputLeft = bytes.size();
    char buffer[4096];
    while (inputLeft > 0) {
        char* output = buffer;
        std::size_t outputLeft = sizeof buffer;
        const std::size_t result = iconv(converter.get(), &input, &inputLeft, &output, &outputLeft);
        text.append(buffer, output);
        // EILSEQ (an invalid byte) or EINVAL (a sequence cut short by the end): replace one byte and go on.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            text.append(replacementCharacter);
            ++input;
            --inputLeft;
        }
    }
    // A stateful character set may still owe the sequence that returns it to its initial state.
    char* output = buffer;
    std::size_t outputLeft = sizeof buffer;
    iconv(converter.get(), nullptr, nullptr, &output, &outputLeft);
    text.append(buffer, output);
    return text;
}

std::string localeTextToUtf8(std::string_view bytes) {
    return textToUtf8(bytes, nl_langinfo(CODESET));
}

} // namespace quelmora::config
