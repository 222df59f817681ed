/*
 * Works out the player's data folder, makes it when missing and moves the process into it, and
 * finds the installed pictures. Entering the folder changes what relative paths mean from then on,
 * the save file's default name among them. A folder that cannot be worked out is an empty string,
 * while a failed system call in entering becomes a message in error.
 */
#include "launch/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace launch {

namespace {

bool isAbsolute(const char* value) { return value != nullptr && value[0] == '/'; }

// mkdir -p: each missing folder on the way is made with mode 0700.
int makeFolders(const std::string& folder) {
  // The search starts at 1 to step over a leading slash: "/a/b" makes "/a", then "/a/b".
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    std::string part = folder.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (end == std::string::npos) return 0;
  }
}

}  // namespace

std::string defaultDataFolder(const char* xdgDataHome, const char* home, const char* accountHome) {
  if (isAbsolute(xdgDataHome)) return std::string(xdgDataHome) + "/vornakester";
  for (const char* folder : {home, accountHome}) {
    if (isAbsolute(folder)) return std::string(folder) + "/.local/share/vornakester";
  }
  return "";
}

std::string defaultDataFolder() {
  const passwd* account = ::getpwuid(::getuid());
  return defaultDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                           account ? account->pw_dir : nullptr);
}

bool enterDataFolder(const std::string& folder, std::string& error) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    int err = errno == ENOENT ? makeFolders(folder) : errno;
    // A dangling link counts as existing for mkdir but still fails here; on success this fills
    // info for the tests below.
    if (err == 0 && ::stat(folder.c_str(), &info) != 0) err = errno;
    if (err != 0) {
      error = "cannot create the data folder " + folder + ": " + std::strerror(err);
      return false;
    }
  }
  if (!S_ISDIR(info.st_mode)) {
    error = "cannot use " + folder + " as the data folder: it is not a folder";
    return false;
  }
  // This asks for a write bit of anyone's; access() below asks whether this process may write.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    error = "cannot use the data folder " + folder + ": it is read-only";
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0 || ::chdir(folder.c_str()) != 0) {
    // Saved first, since building the message may change errno.
    int err = errno;
    error = "cannot use the data folder " + folder + ": " + std::strerror(err);
    return false;
  }
  return true;
}

std::string installedPictureFolder() {
  std::error_code failed;
  if (const char* folder = std::getenv(kPictureFolderVariable); folder && *folder) {
    // A relative folder is the starting folder's, not the data folder's.
    std::filesystem::path absolute = std::filesystem::absolute(folder, failed);
    return failed ? folder : absolute.lexically_normal().string();
  }
  std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return "";
  return (binary.parent_path() / VORNAKESTER_SHARE_FROM_BINARY).lexically_normal().string();
}

}  // namespace launch
