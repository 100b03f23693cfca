// The labelled-value format: label lines and value lines in turn. Values are
// found by line number; a reader that knows its labels also finds a value
// whose lines an editor moved (see file_io.h).
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/files.h"

namespace {

constexpr int LineLimit = 300;  // bytes of one line; a CR does not count
constexpr int PollInterval = 16;  // ms between two polls of the pump: a frame
constexpr int ClockEvery = 64;    // lines between two looks at the clock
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

namespace {

// A line kept for the reading by labels: its text without a CR and the
// blanks around it, its value, and whether it was cut.
struct KeptLine {
    std::string text;
    LineValue value;
    bool cut = false;
};

std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    return text.substr(first, last - first);
}

// The values by the labels where a label line stands off its place (see
// file_io.h). Lines before a cut line keep the reading by number.
void ReadByLabels(const std::vector<KeptLine>& lines, std::span<const std::string> labels, std::vector<int>& values,
                  std::vector<bool>& found) {
    auto isLabel = [&](const std::string& text) {
        return !text.empty() && std::find(labels.begin(), labels.end(), text) != labels.end();
    };
    for (size_t n = 0; n < labels.size() && n < found.size(); ++n) {
        const std::string& label = labels[n];
        if (label.empty()) continue;
        const size_t place = 2 * n;
        if (place < lines.size() && !lines[place].cut && lines[place].text == label) {  // in place
            if (found[n] && place + 1 < lines.size() && isLabel(lines[place + 1].text)) found[n] = false;
            continue;
        }
        size_t at = lines.size();
        for (size_t k = 0; k < lines.size(); ++k) {
            if (lines[k].cut) break;  // lines after a cut stand off their places
            if (lines[k].text == label) {
                at = k;
                break;
            }
        }
        if (at < lines.size()) {
            found[n] = false;
            if (at + 1 < lines.size()) {
                const KeptLine& line = lines[at + 1];
                if (!line.cut && line.value.anyDigit && !isLabel(line.text)) {
                    values[n] = ValueOf(line.value);
                    found[n] = true;
                }
            }
        } else if (found[n] && (isLabel(lines[place].text) || isLabel(lines[place + 1].text))) {
            found[n] = false;  // another label's value, or a label's digits
        }
    }
}

}  // namespace

ValuesRead ReadValuesFrom(FILE* file, std::span<int* const> targets, FilePoll poll,
                          std::span<const std::string> labels) {
    ValuesRead result;
    std::vector<int> values(targets.size());
    std::vector<bool> found(targets.size());
    // The lines the labels are looked for in: a few more than the file's own.
    std::vector<KeptLine> kept;
    const uint64_t keptLines = labels.empty() ? 0 : 4 * static_cast<uint64_t>(targets.size()) + 16;
    std::string text;
    // 0xFF ends the file as if it ended there, and so does the old
    // end-of-file mark 0x1A of text files.
    uint64_t lineNumber = 0;
    bool fileEnded = false;
    // Once a line has been cut, every later line stands off its place: no
    // value after it is taken for what its line number says.
    bool shifted = false;
    int lastPoll = poll != nullptr ? fileSteps.now() - PollInterval : 0;
    while (!fileEnded) {
        LineValue line;
        int previous = 0;
        int count = 0;
        bool cut = false;
        const bool keep = lineNumber < keptLines;
        text.clear();
        while (true) {
            int byte = getc_unlocked(file);
            if (byte == EOF && ferror(file)) {
                result.error = errno != 0 ? errno : EIO;
                return result;
            }
            if (byte == EOF || byte == 0xFF || byte == 0x1A) {
                fileEnded = true;
                break;
            }
            if (byte == '\n') break;
            if (byte == '\r') continue;  // dropped before anything counts it
            if (keep) text += static_cast<char>(byte);
            if (byte >= '0' && byte <= '9') {
                if (!line.anyDigit) line.negative = previous == '-';
                line.anyDigit = true;
                line.magnitude = std::min(line.magnitude * 10 + (byte - '0'), MagnitudeLimit);
            }
            previous = byte;
            if (++count == LineLimit) {
                cut = true;
                break;
            }
        }
        if (lineNumber % 2 == 1 && lineNumber / 2 < targets.size() && !shifted && !cut && line.anyDigit) {
            values[lineNumber / 2] = ValueOf(line);
            found[lineNumber / 2] = true;
        }
        shifted = shifted || cut;
        if (keep) kept.push_back({Trimmed(text), line, cut});
        // The clock is asked only now and then: a file of millions of short
        // lines costs next to nothing more, and a closed window is still seen
        // within a frame.
        if (poll != nullptr && lineNumber % ClockEvery == 0) {
            const int now = fileSteps.now();
            if (now - lastPoll >= PollInterval) {
                lastPoll = now;
                if (poll() == Window::Gone) {
                    result.window = Window::Gone;
                    return result;
                }
            }
        }
        ++lineNumber;
    }
    if (!labels.empty()) ReadByLabels(kept, labels, values, found);
    for (size_t n = 0; n < targets.size(); ++n) {
        if (found[n]) {
            *targets[n] = values[n];
        } else {
            ++result.missing;
            if (n < 32) result.missingMask |= uint32_t{1} << n;
        }
    }
    return result;
}

namespace {

// Set by a reader that must never write: a missing file is then read from
// its defaults in memory and reported, never made.
void (*missingFileReport)(const char* path) = nullptr;

std::string DefaultBytes(std::span<const char* const> defaultLines) {
    std::string bytes;
    for (const char* line : defaultLines) {
        AppendShiftJis(bytes, line);
        bytes += "\r\n";
    }
    return bytes;
}

// The targets as a missing file's default contents would set them.
Window ReadDefaults(const std::string& bytes, std::span<int* const> targets, FilePoll poll) {
    if (bytes.empty()) return Window::Open;
    FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (file == nullptr) return Window::Open;
    const ValuesRead read = ReadValuesFrom(file, targets, poll);
    fclose(file);
    return read.window;
}

}  // namespace

void LeaveMissingFiles(void (*report)(const char* path)) { missingFileReport = report; }

bool LeavingMissingFiles() { return missingFileReport != nullptr; }

Window GamePoll() { return fileSteps.pump() == -1 ? Window::Gone : Window::Open; }

FileOutcome ReadLabelledValues(const char* path, std::span<const char* const> defaultLines,
                               std::span<int* const> targets, FilePoll poll, bool byLabels) {
    FileOutcome outcome;
    std::vector<std::string> labels;
    if (byLabels) {
        for (size_t n = 0; n < targets.size(); ++n) {
            std::string label;
            if (2 * n < defaultLines.size()) AppendShiftJis(label, defaultLines[2 * n]);
            labels.push_back(Trimmed(label));
        }
    }
    const std::string defaults = DefaultBytes(defaultLines);
    FILE* file = fileSteps.openToRead(path);
    // Only a file that is not there is made anew: one that exists but cannot
    // be opened may still hold the player's values.
    if (file == nullptr && (errno == ENOENT || errno == ENOTDIR) && missingFileReport != nullptr) {
        missingFileReport(path);
        outcome.window = ReadDefaults(defaults, targets, poll);
        return outcome;
    }
    if (file == nullptr && (errno == ENOENT || errno == ENOTDIR)) {
        if (!ReplaceFile(path, defaults)) {
            outcome.notSaved = true;
            outcome.error = errno;
        }
        if (poll != nullptr && poll() == Window::Gone) {
            outcome.window = Window::Gone;
            return outcome;
        }
        if (outcome.notSaved) {
            outcome.window = ReadDefaults(defaults, targets, poll);
            return outcome;
        }
        file = fileSteps.openToRead(path);
    }
    if (file == nullptr) {
        outcome.unreadable = true;
        outcome.error = errno;
        outcome.window = ReadDefaults(defaults, targets, poll);
        return outcome;
    }
    const ValuesRead read = ReadValuesFrom(file, targets, poll, labels);
    fclose(file);
    outcome.window = read.window;
    outcome.missing = read.missing;
    outcome.missingMask = read.missingMask;
    if (read.error != 0) {
        outcome.unreadable = true;
        outcome.error = read.error;
        outcome.missing = 0;
        outcome.missingMask = 0;
        if (outcome.window == Window::Open) outcome.window = ReadDefaults(defaults, targets, poll);
    }
    return outcome;
}

std::string LabelledValueBytes(std::span<const LabelledValue> values) {
    std::string bytes;
    for (const LabelledValue& pair : values) {
        AppendShiftJis(bytes, pair.label);
        char number[24];
        snprintf(number, sizeof number, "\r\n%d\r\n", pair.value);
        bytes += number;
    }
    return bytes;
}

FileOutcome WriteLabelledValues(const char* path, std::span<const LabelledValue> values, FilePoll poll) {
    const std::string bytes = LabelledValueBytes(values);
    // A file that cannot be written leaves the old one; the values in memory
    // go on as they are.
    FileOutcome outcome;
    if (!ReplaceFile(path, bytes)) {
        outcome.notSaved = true;
        outcome.error = errno;
    }
    if (poll != nullptr) outcome.window = poll();
    return outcome;
}
