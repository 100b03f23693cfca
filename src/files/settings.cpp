// The settings file: what the player chose that outlasts a run. Plain ASCII
// "name=value" lines with CR LF, like the data files; replaced safely.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/file_io.h"
#include "files/files.h"
#include "text/text.h"

namespace {

std::string settingsFile;

// Where each choice sits in the file and in the record; the language is a word.
struct NumberSetting {
    const char* name;
    int PlayerSettings::*value;
    int low, high;
};

constexpr NumberSetting numberSettings[] = {
    {"scale", &PlayerSettings::scale, 1, 16},
    {"fullscreen", &PlayerSettings::fullScreen, 0, 1},
    {"mute", &PlayerSettings::mute, 0, 1},
    {"quickspeed", &PlayerSettings::quickSpeed, 1, QuickSpeedCount},
};

}  // namespace

std::string SettingsFilePath(bool installed, const char* xdgConfigHome, const char* home,
                             const std::string& dataFolder) {
    namespace fs = std::filesystem;
    if (!installed) return (fs::path(dataFolder) / "settings.txt").string();
    // A relative XDG_CONFIG_HOME is not valid and counts as unset.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return (fs::path(xdgConfigHome) / "zelvane" / "settings.txt").string();
    if (home && home[0] != '\0') return (fs::path(home) / ".config" / "zelvane" / "settings.txt").string();
    return "";
}

void SetSettingsFile(std::string path) { settingsFile = std::move(path); }

std::string SettingsText(const PlayerSettings& settings) {
    std::string text;
    if (settings.language[0] != '\0') text += std::string("language=") + settings.language + "\r\n";
    for (const NumberSetting& n : numberSettings) {
        if (settings.*n.value != 0 || n.low == 0) text += std::string(n.name) + "=" + std::to_string(settings.*n.value) + "\r\n";
    }
    return text;
}

void ParseSettings(std::string_view text, PlayerSettings& settings) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
        if (name == "language") {
            if (IsLanguage(value) && value.size() < sizeof settings.language) {
                std::memcpy(settings.language, value.data(), value.size());
                settings.language[value.size()] = '\0';
            }
            continue;
        }
        for (const NumberSetting& n : numberSettings) {
            if (name != n.name || value.empty() || value.size() > 2) continue;
            int number = 0;
            bool digits = true;
            for (char c : value) {
                digits = digits && c >= '0' && c <= '9';
                number = number * 10 + (c - '0');
            }
            if (digits && number >= n.low && number <= n.high) settings.*n.value = number;
        }
    }
}

bool ReadSettings(PlayerSettings& settings) {
    if (settingsFile.empty()) return true;
    // As the data files are read: a regular file only, opened without
    // waiting (a FIFO in its place cannot hold the start), and no more of it
    // than a settings file can be.
    constexpr size_t Limit = 4096;
    std::string text;
    FILE* in = fileSteps.openToRead(settingsFile.c_str());
    // No file yet: nothing was ever chosen.
    if (!in && (errno == ENOENT || errno == ENOTDIR)) return true;
    bool failed = !in;
    int error = errno;
    if (in) {
        char buffer[512];
        size_t got;
        while (text.size() <= Limit && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
        failed = std::ferror(in) != 0;
        error = failed ? errno : EFBIG;
        std::fclose(in);
    }
    if (failed || text.size() > Limit) {
        std::fprintf(stderr, "zelvane: the settings file %s cannot be read (%s); the defaults stand\n",
                     settingsFile.c_str(), DescribeError(error));
        return false;
    }
    ParseSettings(text, settings);
    return true;
}

bool SaveSettings(const PlayerSettings& settings) {
    if (settingsFile.empty()) return true;
    if (ReplaceFile(settingsFile.c_str(), SettingsText(settings))) return true;
    std::fprintf(stderr, "zelvane: the settings file %s cannot be written (%s); the choice lasts this run\n",
                 settingsFile.c_str(), DescribeError(errno));
    return false;
}
