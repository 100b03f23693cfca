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

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/book.h"
#include "files/file_io.h"
#include "files/files.h"

namespace {

// [SECTION] fields and lines

// A field as CSV holds it: quoted when it holds a comma or a quote. A line
// end never goes into a field, so that every row is one line of the file and
// a reader can take the file line by line.
std::string CsvField(std::string_view text) {
    std::string field(text);
    for (char& c : field) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    if (field.find_first_of(",\"") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Every column is named, a floor machine's too, so that a tool reading by
// the header takes every row; a row of 1 to 4 ends before the floor's.
std::string BookHeader() {
    std::string header;
    for (const BookColumn& column : bookColumns) header += std::string(header.empty() ? "" : ",") + column.name;
    return header + "\n";
}

}  // namespace

std::string BookLine(const BookRow& row) {
    std::string line;
    const int columns = row.floorMachine.empty() ? BookPlainColumnCount
                        : row.choiceWorth.empty() && row.bestWorth.empty() ? BookFloorWithoutChoiceColumns
                                                                          : BookColumnCount;
    for (int i = 0; i < columns; ++i) {
        const BookColumn& column = bookColumns[i];
        if (!line.empty()) line += ',';
        line += column.text ? CsvField(row.*column.text) : std::to_string(row.*column.number);
    }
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

BookWrite WriteBookLine(const std::string& path, std::string_view line) {
    BookWrite result;
    result.written = AppendToFile(path.c_str(), BookHeader(), line);
    if (!result.written) result.error = errno;
    return result;
}

BookWrite WriteBookRow(const std::string& path, const BookRow& row) { return WriteBookLine(path, BookLine(row)); }

bool BookEndsWith(const std::string& path, std::string_view line) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    std::string last(line.size() + 1, '\0');
    bool ends = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_size > static_cast<off_t>(last.size());
    if (ends) {
        const off_t start = info.st_size - static_cast<off_t>(last.size());
        ends = pread(fd, last.data(), last.size(), start) == static_cast<ssize_t>(last.size()) && last[0] == '\n' &&
               std::string_view(last).substr(1) == line;
    }
    close(fd);
    return ends;
}

// [SECTION] reading

namespace {

bool ParseInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && rest == end && !text.empty();
}

// A line with quotes, or a CR inside it: field by field as SplitCsvLine reads.
bool ParseQuotedLine(std::string_view line, BookRow& row) {
    std::vector<std::string> f;
    if (!SplitCsvLine(line, f)) return false;
    const int count = static_cast<int>(f.size());
    if (!IsBookRowLength(count)) return false;
    f.resize(BookColumnCount, "0");  // an older row's later columns: 0, or empty text
    for (int i = 0; i < BookColumnCount; ++i) {
        const BookColumn& column = bookColumns[i];
        if (column.text) {
            row.*column.text = i < count ? std::move(f[i]) : std::string();
        } else if (!ParseInt(f[i], row.*column.number)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseBookLine(std::string_view line, BookRow& row) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_of("\"\r") != std::string_view::npos) return ParseQuotedLine(line, row);
    // The rows the game writes: plain fields between commas, read in place.
    // An older row ends after the required columns; the rest take defaults.
    if (!IsBookRowLength(static_cast<int>(std::count(line.begin(), line.end(), ',')) + 1)) return false;
    size_t start = 0;
    bool ended = false;
    for (int i = 0; i < BookColumnCount; ++i) {
        const BookColumn& column = bookColumns[i];
        if (ended) {
            if (column.text) {
                (row.*column.text).clear();
            } else {
                row.*column.number = 0;
            }
            continue;
        }
        const size_t comma = line.find(',', start);
        const bool last = i == BookColumnCount - 1;
        if (comma != std::string_view::npos && last) return false;
        if (comma == std::string_view::npos && i + 1 < BookRequiredColumns) return false;
        ended = comma == std::string_view::npos;
        const std::string_view field = line.substr(start, ended ? std::string_view::npos : comma - start);
        if (column.text) {
            (row.*column.text).assign(field);
        } else if (!ParseInt(field, row.*column.number)) {
            return false;
        }
        start = comma + 1;
    }
    return true;
}

namespace {

BookState StateOf(int error) {
    if (error == ENOENT || error == ENOTDIR) return BookState::Missing;
    if (error == EISDIR) return BookState::Folder;
    if (error == NotARegularFile) return BookState::NotAFile;
    return BookState::Unreadable;
}

}  // namespace

BookRead ReadBookFile(const std::string& path) {
    BookRead read;
    // Non-blocking: a FIFO in the book's place must not hold the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read.error = fd < 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : NotARegularFile;
        read.state = StateOf(read.error);
        if (fd >= 0) close(fd);
        return read;
    }
    read.state = BookState::Read;
    // Room for the rows a book of this size holds, so that a long book is
    // not moved again and again as it grows: the game's rows take some 80
    // bytes, and room that no row takes is never touched.
    read.rows.reserve(static_cast<size_t>(info.st_size / 64) + 1);
    std::string line;  // a line begun in an earlier buffer
    bool overLong = false;
    int lineNumber = 0;
    // Takes one whole line (without its line end); the first is the header.
    // The row is parsed in its place at the end of the rows.
    auto takeLine = [&](std::string_view text, bool cutShort) {
        ++lineNumber;
        if (lineNumber > 1 && (overLong || !(text.empty() || text == "\r"))) {
            if (overLong) {
                read.skipped.push_back({lineNumber, SkipReason::TooLong});
            } else if (cutShort) {
                read.skipped.push_back({lineNumber, SkipReason::CutShort});
            } else if (!ParseBookLine(text, read.rows.emplace_back())) {
                read.rows.pop_back();
                read.skipped.push_back({lineNumber, SkipReason::NotARow});
            }
        }
        line.clear();
        overLong = false;
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            read.state = BookState::Unreadable;
            read.error = errno;
            break;
        }
        if (got == 0) {
            if (!line.empty() || overLong) takeLine(line, true);
            break;
        }
        for (std::string_view rest(buffer.data(), static_cast<size_t>(got)); !rest.empty();) {
            const size_t end = rest.find('\n');
            const std::string_view piece = rest.substr(0, end);
            // A whole line in the buffer is read where it stands.
            if (end != std::string_view::npos && line.empty() && !overLong && piece.size() <= BookLineLimit) {
                takeLine(piece, false);
                rest.remove_prefix(end + 1);
                continue;
            }
            // Past the bound the rest of the line is not kept, only counted.
            if (!overLong && line.size() + piece.size() <= BookLineLimit) {
                line += piece;
            } else {
                overLong = true;
                line.clear();
            }
            if (end == std::string_view::npos) break;
            takeLine(line, false);
            rest.remove_prefix(end + 1);
        }
    }
    close(fd);
    return read;
}

bool LastBookRow(const std::string& path, BookRow& row) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    std::string tail;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Two of the longest lines: the last whole one is in there.
        const off_t size = std::min<off_t>(info.st_size, 2 * (BookLineLimit + 2));
        tail.resize(static_cast<size_t>(size));
        const ssize_t got = pread(fd, tail.data(), tail.size(), info.st_size - size);
        tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    close(fd);
    // Only lines that end: a line cut short by a crash is no row. The first
    // line of the tail is the header, or a line begun before the tail.
    std::vector<std::string_view> lines;
    for (size_t start = 0, end; (end = tail.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(std::string_view(tail).substr(start, end - start));
    for (size_t i = lines.size(); i-- > 1;) {
        if (ParseBookLine(lines[i], row)) return true;
    }
    return false;
}

void TellBookRead(const char* program, const std::string& path, const BookRead& read) {
    switch (read.state) {
    case BookState::Read:
    case BookState::Missing: break;
    case BookState::Folder:
        std::fprintf(stderr, "%s: the balance book %s is a folder, not a file; nothing is read from it\n", program,
                     path.c_str());
        break;
    case BookState::NotAFile:
        std::fprintf(stderr, "%s: the balance book %s is %s; nothing is read from it\n", program, path.c_str(),
                     DescribeError(NotARegularFile));
        break;
    case BookState::Unreadable:
        std::fprintf(stderr, "%s: the balance book %s cannot be read (%s)\n", program, path.c_str(),
                     DescribeError(read.error));
        break;
    }
    for (const SkippedRow& skipped : read.skipped) {
        const char* why = skipped.reason == SkipReason::CutShort ? "was cut short"
                          : skipped.reason == SkipReason::TooLong ? "is longer than any row of the book"
                                                                  : "is not a row of the book";
        std::fprintf(stderr, "%s: %s: line %d %s and is skipped\n", program, path.c_str(), skipped.line, why);
    }
}

std::vector<BookRow> ReadBook(const std::string& path, bool& found) {
    BookRead read = ReadBookFile(path);
    TellBookRead("zelvane", path, read);
    found = read.state == BookState::Read;
    return std::move(read.rows);
}

bool BookHoldsMachine(const std::string& path, const MachineIdentity& identity) {
    const std::string text = MachineIdentityText(identity);
    if (text.empty()) return false;  // a machine without one is never matched
    const BookRead read = ReadBookFile(path);
    for (const BookRow& row : read.rows) {
        if (row.machine == text) return true;
    }
    return false;
}
