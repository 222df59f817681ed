// The data folder on Windows: %APPDATA%\Vornakester, the pictures beside the
// program. Paths are UTF-8 here and wide for the system.
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "launch/data_folder.h"
#include "platform/windows/wide_text.h"

namespace launch {

namespace {

using platform::windows::errorMessage;
using platform::windows::narrow;
using platform::windows::widen;

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Each missing folder on the way is made; one that is there is fine.
DWORD makeFolders(const std::wstring& folder) {
  for (std::size_t end = 0; end != std::wstring::npos;) {
    end = folder.find_first_of(L"\\/", end + 1);
    std::wstring part = folder.substr(0, end);
    // A drive ("C:") or a share's name ("\\server\share") is not made.
    if (part.empty() || part.back() == L':' || (part.size() > 1 && isSeparator(part[1]) &&
                                                 part.find_first_of(L"\\/", 2) == end)) {
      continue;
    }
    if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return GetLastError();
    }
  }
  return 0;
}

}  // namespace

// %APPDATA% as the player's environment names it, else the roaming
// application data folder the system knows for the account.
std::string defaultDataFolder() {
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData) {
    return narrow(appData) + "\\Vornakester";
  }
  wchar_t* known = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) {
    folder = narrow(known) + "\\Vornakester";
  }
  CoTaskMemFree(known);
  return folder;
}

bool enterDataFolder(const std::string& folder, std::string& error) {
  std::wstring name = widen(folder);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD failure = GetLastError();
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) {
      failure = makeFolders(name);
    }
    if (failure == 0) attributes = GetFileAttributesW(name.c_str());
    if (failure == 0 && attributes == INVALID_FILE_ATTRIBUTES) failure = GetLastError();
    if (failure != 0) {
      error = "cannot create the data folder " + folder + ": " + errorMessage(failure);
      return false;
    }
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = "cannot use " + folder + " as the data folder: it is not a folder";
    return false;
  }
  if (!SetCurrentDirectoryW(name.c_str())) {
    error = "cannot use the data folder " + folder + ": " + errorMessage(GetLastError());
    return false;
  }
  return true;
}

std::string installedPictureFolder() {
  if (const char* folder = std::getenv(kPictureFolderVariable); folder && *folder) return folder;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return narrow(path.substr(0, path.find_last_of(L"\\/")));
}

}  // namespace launch
