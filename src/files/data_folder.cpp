// Where the player's files live: the choice of the data folder, and making it
// ready at start-up with a copy of an installed copy's images and sound, so
// the player can edit and replace every file in one place.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "files/file_io.h"
#include "files/files.h"

#ifndef ZELVANE_MEDIA_FROM_PROGRAM
#define ZELVANE_MEDIA_FROM_PROGRAM "../share/zelvane"
#endif

namespace fs = std::filesystem;

namespace {

// The folder a build puts its copy of the defaults in, beside the program.
constexpr const char* BuildMediaFolder = "zelvane-media";

std::string defaultMedia;

}  // namespace

std::string InstalledMediaFolder(const std::string& program) {
    if (program.empty()) return "";
    const fs::path media = (fs::path(program).parent_path() / ZELVANE_MEDIA_FROM_PROGRAM).lexically_normal();
    std::error_code ec;
    return fs::is_directory(media, ec) ? media.string() : "";
}

std::string DefaultMediaFolder(const std::string& program) {
    std::string installed = InstalledMediaFolder(program);
    if (!installed.empty() || program.empty()) return installed;
    const fs::path media = fs::path(program).parent_path() / BuildMediaFolder;
    std::error_code ec;
    return fs::is_directory(media, ec) ? media.string() : "";
}

void SetDefaultMediaFolder(std::string folder) { defaultMedia = std::move(folder); }

std::string FillFromDefaults(const char* name) {
    if (defaultMedia.empty() || LeavingMissingFiles()) return "";
    std::error_code ec;
    const fs::path target = DataPath(name);
    const fs::path source = fs::path(defaultMedia) / name;
    if (fs::exists(fs::symlink_status(target, ec)) || !fs::is_regular_file(source, ec)) return "";
    std::ifstream in(source, std::ios::binary);
    if (!in) return "cannot read " + source.string();
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (!ReplaceFile(target.c_str(), bytes)) return "cannot write " + target.string();
    return "";
}

std::string DefaultMediaPath(const char* name) {
    if (defaultMedia.empty()) return "";
    std::error_code ec;
    const fs::path source = fs::path(defaultMedia) / name;
    return fs::is_regular_file(source, ec) ? source.string() : "";
}

std::string DefaultDataFolder(bool installed, const char* xdgDataHome, const char* home) {
    if (!installed) return "data";
    // A relative XDG_DATA_HOME is not valid and counts as unset.
    if (xdgDataHome && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / "zelvane" / "data").string();
    if (home && home[0] != '\0') return (fs::path(home) / ".local" / "share" / "zelvane" / "data").string();
    return "";
}

namespace {

// Where the user's files go when nobody says: the login's home folder.
const char* HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return home;
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : nullptr;
}

}  // namespace

std::string RunningProgram() {
    std::error_code unknown;  // then the program counts as not installed
    return fs::read_symlink("/proc/self/exe", unknown).string();
}

std::string ProgramSettingsFile(const std::string& program, const std::string& dataFolder) {
    return SettingsFilePath(!InstalledMediaFolder(program).empty(), std::getenv("XDG_CONFIG_HOME"), HomeFolder(),
                            dataFolder);
}

std::string ProgramDataFolder(const std::string& program) {
    return DefaultDataFolder(!InstalledMediaFolder(program).empty(), std::getenv("XDG_DATA_HOME"), HomeFolder());
}

std::string PrepareDataFolder(const std::string& folder, const std::string& mediaFolder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        return "cannot create the data folder " + folder + ": " + (ec ? ec.message() : "not a folder") +
               ": remove or rename what stands there, or choose another folder with --data-dir DIR";
    }
    if (mediaFolder.empty()) return "";
    fs::directory_iterator media(mediaFolder, ec);
    if (ec) return "cannot read the default images and sound in " + mediaFolder + ": " + ec.message();
    // Only what is missing: the player's own images and sound stay, and a
    // deleted one comes back as the default.
    for (const fs::directory_entry& entry : media) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored)) continue;
        const fs::path target = fs::path(folder) / entry.path().filename();
        RemoveStaleTemporaries(target.c_str());  // of a copy that a crash cut short
        if (fs::exists(fs::symlink_status(target, ignored))) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in) return "cannot read " + entry.path().string();
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A folder that takes no new file (read-only) still plays: the
        // images and sound are loaded from the program's own copies.
        if (!ReplaceFile(target.c_str(), bytes)) {
            TellFile(target.string(), "cannot be made", errno, "the game loads the program's own copy instead");
        }
    }
    return "";
}
