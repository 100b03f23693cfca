// Files of value lines, as the kept machine and the floor are kept: a
// version line, a line with the length and the CRC-32 of what follows, then
// one "name values" line per field (ASCII, CR LF). One writer and one reader
// of the shape; each file says what its fields mean.
#include <charconv>
#include <cstdio>

#include "files/file_io.h"

void AppendValueLine(std::string& body, std::string_view name, const std::vector<long long>& values) {
    body += name;
    for (long long value : values) {
        body += ' ';
        body += std::to_string(value);
    }
    body += "\r\n";
}

std::string SealValueLines(const char* versionLine, const std::string& body) {
    char head[64];
    std::snprintf(head, sizeof head, "length %zu crc32 %08x\r\n", body.size(), static_cast<unsigned>(Crc32(body)));
    return std::string(versionLine) + "\r\n" + head + body;
}

namespace {

// The next line without its CR LF; false at the end or at a line without one.
bool NextLine(std::string_view& text, std::string_view& line) {
    const size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 2);
    return true;
}

// The whole numbers of a line after its name; false for anything else on it.
bool Numbers(std::string_view text, std::vector<long long>& values) {
    values.clear();
    while (!text.empty()) {
        if (text.front() != ' ') return false;
        text.remove_prefix(1);
        long long value = 0;
        const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (failed != std::errc() || end == text.data()) return false;
        values.push_back(value);
        text.remove_prefix(static_cast<size_t>(end - text.data()));
    }
    return true;
}

}  // namespace

ValueLinesProblem ReadValueLines(std::string_view bytes, const char* versionLine, bool refuseTwice, ValueLines& fields) {
    fields.clear();
    std::string_view line;
    if (!NextLine(bytes, line) || line != versionLine) return ValueLinesProblem::NotOfThisVersion;
    size_t length = 0;
    unsigned crc = 0;
    if (!NextLine(bytes, line)) return ValueLinesProblem::CutShort;
    {
        const std::string head(line);
        char tail = 0;
        if (std::sscanf(head.c_str(), "length %zu crc32 %8x%c", &length, &crc, &tail) != 2)
            return ValueLinesProblem::NotOfThisVersion;
    }
    if (bytes.size() < length) return ValueLinesProblem::CutShort;
    if (bytes.size() > length || Crc32(bytes) != crc) return ValueLinesProblem::Checksum;
    std::vector<long long> values;
    while (!bytes.empty()) {
        if (!NextLine(bytes, line)) return ValueLinesProblem::CutShort;
        const size_t space = line.find(' ');
        const std::string_view name = line.substr(0, space);
        if (!Numbers(space == std::string_view::npos ? std::string_view() : line.substr(space), values))
            return ValueLinesProblem::NotAValue;
        if (refuseTwice) {
            if (!fields.emplace(std::string(name), values).second) return ValueLinesProblem::GivenTwice;
        } else {
            fields[std::string(name)] = values;
        }
    }
    return ValueLinesProblem::None;
}

const std::vector<long long>* ValuesOf(const ValueLines& fields, std::string_view name, size_t count, bool exact) {
    const auto found = fields.find(name);
    if (found == fields.end()) return nullptr;
    if (exact ? found->second.size() != count : found->second.size() > count) return nullptr;
    return &found->second;
}
