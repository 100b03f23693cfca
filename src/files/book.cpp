// The balance book on disk: UTF-8 CSV (RFC 4180 quoting) with a header row,
// one whole line appended per machine and synced, never rewritten. A line
// that a crash cut short is skipped by the reader, and the next append starts
// on a line of its own.
//
// [SECTION] fields and lines
// [SECTION] appending
// [SECTION] reading
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/book.h"
#include "files/files.h"

namespace {

// [SECTION] fields and lines

constexpr const char* BookHeader =
    "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,funds_after,lend_rate,"
    "exchange_rate,end,quick_mode,setting_display";
constexpr int BookFieldCount = 18;

// A field as CSV holds it: quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && rest == end && !text.empty();
}

}  // namespace

std::string BookLine(const BookRow& row) {
    const std::string numbers[] = {std::to_string(row.day), std::to_string(row.machineType)};
    std::string line = CsvField(row.time) + "," + numbers[0] + "," + numbers[1] + "," + CsvField(row.typeName);
    for (int value : {row.setting, row.games, row.big, row.reg, row.grapes, row.moneyIn, row.coinsAtEnd, row.moneyOut,
                      row.fundsAfter, row.lendRate, row.exchangeRate}) {
        line += "," + std::to_string(value);
    }
    line += "," + CsvField(row.end) + "," + std::to_string(row.quickMode) + "," + std::to_string(row.settingDisplay);
    return line + "\n";
}

bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields) {
    fields.assign(1, "");
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return !quoted;
}

// [SECTION] appending

bool AppendBookRow(const BookRow& row) {
    const std::string path = DataPath("book.csv");
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "zelvane: the balance book %s cannot be written (%s); play goes on\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::string bytes;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size == 0) {
        bytes = std::string(BookHeader) + "\n";
    } else {
        // A line cut short by a crash is left alone; the new row starts afresh.
        char last = '\n';
        if (pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') bytes = "\n";
    }
    bytes += BookLine(row);
    // One write for the whole line, so a reader never sees half of it but
    // after a crash.
    ssize_t written;
    do {
        written = write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    const bool complete = written == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    const int savedErrno = errno;
    close(fd);
    if (!complete) {
        std::fprintf(stderr, "zelvane: the balance book %s could not be written whole (%s); play goes on\n",
                     path.c_str(), written < 0 ? std::strerror(savedErrno) : "short write");
    }
    return complete;
}

// [SECTION] reading

namespace {

// Where the record that starts at `start` ends: the first line end outside
// quotes, or npos when the bytes run out first.
size_t RecordEnd(const std::string& bytes, size_t start) {
    bool quoted = false;
    for (size_t i = start; i < bytes.size(); ++i) {
        if (bytes[i] == '"') quoted = !quoted;
        if (bytes[i] == '\n' && !quoted) return i;
    }
    return std::string::npos;
}

bool ParseBookLine(std::string_view line, BookRow& row) {
    std::vector<std::string> f;
    if (!SplitCsvLine(line, f) || static_cast<int>(f.size()) != BookFieldCount) return false;
    row.time = f[0];
    row.typeName = f[3];
    row.end = f[15];
    int* numbers[] = {&row.day,        &row.machineType, nullptr,        &row.setting,     &row.games,
                      &row.big,        &row.reg,         &row.grapes,    &row.moneyIn,     &row.coinsAtEnd,
                      &row.moneyOut,   &row.fundsAfter,  &row.lendRate,  &row.exchangeRate};
    for (int i = 0; i < 14; ++i) {
        if (numbers[i] && !ParseInt(f[i + 1], *numbers[i])) return false;
    }
    return ParseInt(f[16], row.quickMode) && ParseInt(f[17], row.settingDisplay);
}

}  // namespace

std::vector<BookRow> ReadBook(const std::string& path, bool& found) {
    std::vector<BookRow> rows;
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    if (!found) return rows;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t start = 0;
    int lineNumber = 0;
    while (start < bytes.size()) {
        const size_t end = RecordEnd(bytes, start);
        const bool torn = end == std::string::npos;
        const std::string_view record(bytes.data() + start, (torn ? bytes.size() : end) - start);
        start = torn ? bytes.size() : end + 1;
        ++lineNumber;
        if (lineNumber == 1 || record.empty() || record == "\r") continue;  // the header
        BookRow row;
        if (torn) {
            std::fprintf(stderr, "zelvane: %s: row %d was cut short and is skipped\n", path.c_str(), lineNumber);
        } else if (!ParseBookLine(record, row)) {
            std::fprintf(stderr, "zelvane: %s: row %d is not a row of the book and is skipped\n", path.c_str(),
                         lineNumber);
        } else {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}
