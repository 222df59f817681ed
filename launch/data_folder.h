// Where the game keeps its files: the data folder it plays in, which holds the
// save file and may hold the pictures, and the installed folder the pictures
// come from when the data folder lacks them.
#pragma once

#include <string>

namespace launch {

inline constexpr const char* kPictureFolderVariable = "VORNAKESTER_SHARE_DIR";

// The per-user folder: $XDG_DATA_HOME/vornakester, else
// $HOME/.local/share/vornakester, else the same under the account's home
// folder. An unset, empty or relative variable counts as missing, as the XDG
// base directory rules say. Empty when no home folder is known at all.
std::string defaultDataFolder(const char* xdgDataHome, const char* home, const char* accountHome);
// The same, read from the environment and the account database.
std::string defaultDataFolder();

// Creates the folder when missing (mode 0700, missing parents too) and makes
// it the current folder. The game must be able to write there, so a folder
// without any write permission bit is refused even to root, as the save file
// is. Returns false with a one-line reason in error, the current folder
// unchanged.
bool enterDataFolder(const std::string& folder, std::string& error);

// The installed pictures: $VORNAKESTER_SHARE_DIR when set (a relative one
// taken from the current folder, so call this before enterDataFolder), else
// the share folder at its place relative to the running binary. Empty when
// unknown.
std::string installedPictureFolder();

}  // namespace launch
