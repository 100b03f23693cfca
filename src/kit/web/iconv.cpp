// The one conversion the data files need, UTF-8 to CP932 (Shift-JIS as
// Windows writes it), for the browser build: Emscripten's C library knows
// Shift-JIS only as JIS defines it, which maps some characters of the files
// differently and has no name "CP932". Its table is made from Python's cp932
// codec when the page is built (cp932.inc: Unicode, code pairs by Unicode).
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <strings.h>

namespace {

struct Pair {
    uint16_t unicode;
    uint16_t code;  // one byte when below 0x100
};

constexpr Pair Table[] = {
#include "cp932.inc"
};

// The iconv_t handed out: the only conversion there is.
int converter;

bool Named(const char* name, const char* a, const char* b) {
    return name && (strcasecmp(name, a) == 0 || strcasecmp(name, b) == 0);
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
    if (!Named(to, "CP932", "WINDOWS-31J") || !Named(from, "UTF-8", "UTF8")) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return reinterpret_cast<iconv_t>(&converter);
}

int iconv_close(iconv_t) { return 0; }

size_t iconv(iconv_t, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    if (!in || !*in) return 0;
    while (*inLeft > 0) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(*in);
        const size_t length = p[0] < 0x80 ? 1 : (p[0] >> 5) == 0x6 ? 2 : (p[0] >> 4) == 0xe ? 3 : (p[0] >> 3) == 0x1e ? 4 : 0;
        if (length == 0) {
            errno = EILSEQ;
            return static_cast<size_t>(-1);
        }
        if (length > *inLeft) {
            errno = EINVAL;
            return static_cast<size_t>(-1);
        }
        uint32_t cp = length == 1 ? p[0] : length == 2 ? p[0] & 0x1f : length == 3 ? p[0] & 0x0f : p[0] & 0x07;
        for (size_t i = 1; i < length; ++i) {
            if ((p[i] >> 6) != 0x2) {
                errno = EILSEQ;
                return static_cast<size_t>(-1);
            }
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        const Pair* found = std::lower_bound(std::begin(Table), std::end(Table), cp,
                                             [](const Pair& pair, uint32_t value) { return pair.unicode < value; });
        if (cp > 0xffff || found == std::end(Table) || found->unicode != cp) {
            errno = EILSEQ;
            return static_cast<size_t>(-1);
        }
        const size_t bytes = found->code < 0x100 ? 1 : 2;
        if (*outLeft < bytes) {
            errno = E2BIG;
            return static_cast<size_t>(-1);
        }
        if (bytes == 2) *(*out)++ = static_cast<char>(found->code >> 8);
        *(*out)++ = static_cast<char>(found->code & 0xff);
        *outLeft -= bytes;
        *in += length;
        *inLeft -= length;
    }
    return 0;
}

}  // extern "C"
