// Message text from Windows-1250 to UTF-8 through iconv, for the backends whose boxes and
// standard error speak UTF-8 (SDL, the browser); the Windows backend converts with
// MultiByteToWideChar instead.
#include <iconv.h>

#include <string>

#include "platform/Backend.h"

namespace platform {

std::string backend::ConvertFromCp1250(const std::string& text) {
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            // A byte the code page leaves undefined: show it as '?' and go on.
            ++in;
            --inLeft;
            if (outLeft == 0) break;
            *outPtr++ = '?';
            --outLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace platform
