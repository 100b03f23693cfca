// The labelled-value format: label lines and value lines in turn. Values are
// found by line number alone; labels are only for a person with an editor.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/file_io.h"
#include "files/files.h"
#include "kit/kit.h"

namespace {

constexpr int LineLimit = 300;  // bytes of one line; a CR does not count
constexpr int64_t MagnitudeLimit = int64_t{INT_MAX} + 1;

// Appends the UTF-8 `text` as Shift-JIS. A character without a Shift-JIS
// form becomes '?'; without a converter the text goes out unchanged.
void AppendShiftJis(std::string& out, const char* text) {
    size_t inLeft = strlen(text);
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        out.append(text, inLeft);
        return;
    }
    // No character takes more bytes in Shift-JIS than in UTF-8.
    std::string buffer(inLeft, '\0');
    char* in = const_cast<char*>(text);
    char* next = buffer.data();
    size_t outLeft = buffer.size();
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &next, &outLeft) == static_cast<size_t>(-1)) {
        if (errno == E2BIG || outLeft == 0) break;
        // Skip the whole character: its first byte and what continues it.
        *next++ = '?';
        --outLeft;
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    out.append(buffer.data(), static_cast<size_t>(next - buffer.data()));
    iconv_close(converter);
}

// A value line's digits as one number: negative when a '-' stands right
// before the first digit, held within 32 bits however many digits follow.
struct LineValue {
    int64_t magnitude = 0;
    bool anyDigit = false;
    bool negative = false;
};

int ValueOf(const LineValue& line) {
    if (line.negative) return static_cast<int>(-line.magnitude);
    return static_cast<int>(std::min<int64_t>(line.magnitude, INT_MAX));
}

}  // namespace

bool ReadValuesFrom(FILE* file, std::span<int* const> targets) {
    // 0xFF ends the file as if it ended there, and so does the old
    // end-of-file mark 0x1A of text files.
    uint64_t lineNumber = 0;
    bool fileEnded = false;
    while (!fileEnded) {
        LineValue line;
        int previous = 0;
        int count = 0;
        while (true) {
            int byte = getc(file);
            if (byte == EOF || byte == 0xFF || byte == 0x1A) {
                fileEnded = true;
                break;
            }
            if (byte == '\n') break;
            if (byte == '\r') continue;  // dropped before anything counts it
            if (byte >= '0' && byte <= '9') {
                if (!line.anyDigit) line.negative = previous == '-';
                line.anyDigit = true;
                line.magnitude = std::min(line.magnitude * 10 + (byte - '0'), MagnitudeLimit);
            }
            previous = byte;
            if (++count == LineLimit) break;
        }
        if (lineNumber % 2 == 1 && lineNumber / 2 < targets.size()) *targets[lineNumber / 2] = ValueOf(line);
        ++lineNumber;
        if (ProcessMessage() == -1) return true;
    }
    return false;
}

namespace {
void (*missingFileReport)(const char* path) = nullptr;
}  // namespace

void LeaveMissingFiles(void (*report)(const char* path)) { missingFileReport = report; }

bool ReadLabelledValues(const char* path, std::span<const char* const> defaultLines, std::span<int* const> targets) {
    FILE* file = fopen(path, "rb");
    // Only a file that is not there is made anew: one that exists but cannot
    // be opened may still hold the player's values.
    if (file == nullptr && errno == ENOENT) {
        std::string bytes;
        for (const char* line : defaultLines) {
            AppendShiftJis(bytes, line);
            bytes += "\r\n";
        }
        if (missingFileReport != nullptr) {
            // The defaults are read from memory, by the same rules as a file.
            missingFileReport(path);
            FILE* defaults = fmemopen(bytes.data(), bytes.size(), "rb");
            if (defaults == nullptr) return false;
            const bool closed = ReadValuesFrom(defaults, targets);
            fclose(defaults);
            return closed;
        }
        ReplaceFile(path, bytes);
        if (ProcessMessage() == -1) return true;
        file = fopen(path, "rb");
    }
    if (file == nullptr) return false;
    bool closed = ReadValuesFrom(file, targets);
    fclose(file);
    return closed;
}

bool WriteLabelledValues(const char* path, std::span<const LabelledValue> values) {
    std::string bytes;
    for (const LabelledValue& pair : values) {
        AppendShiftJis(bytes, pair.label);
        char number[24];
        snprintf(number, sizeof number, "\r\n%d\r\n", pair.value);
        bytes += number;
    }
    // A file that cannot be written leaves the old one; the values in memory
    // go on as they are.
    ReplaceFile(path, bytes);
    return ProcessMessage() == -1;
}
