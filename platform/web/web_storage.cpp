#include "platform/web/web_storage.h"

#include <emscripten.h>

#include <utility>

// The page's side lives in web/storage.js. A read and a replace wait (through
// Asyncify) for the store's answer: a length or one of the answers below.
EM_ASYNC_JS(int, jsStoreRead, (const char* name, char* buffer, int limit),
            { return await vornakesterStorage.read(UTF8ToString(name), buffer, limit); });
// The store makes the file in the background, after the first frame; its
// next read or write waits for that.
EM_JS(void, jsStoreEnsure, (const char* name), { vornakesterStorage.ensure(UTF8ToString(name)); });
EM_ASYNC_JS(int, jsStoreReplace, (const char* name, const char* bytes, int length), {
  return await vornakesterStorage.replace(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
// The pictures came with the page (web/page.js), whole, before the game started.
EM_JS(int, jsPictureRead, (const char* name, char* buffer, int limit),
      { return vornakesterPage.readPicture(UTF8ToString(name), buffer, limit); });

namespace platform::web {

namespace {

// The answers of web/storage.js besides a length.
constexpr int kMissing = -1;
constexpr int kRefused = -2;

// Only names in the game's folder are kept; the store has no folders.
bool inFolder(const std::string& path) { return path.find('/') == std::string::npos; }

FileFault faultOf(int answer) {
  if (answer == kMissing) return FileFault::NotFound;
  return answer < 0 ? FileFault::DeviceFault : FileFault::None;
}

}  // namespace

FileFault WebStorage::readStart(const std::string& path, std::size_t limit, std::string& bytes) {
  if (!inFolder(path)) return FileFault::PathNotFound;
  std::string read(limit, '\0');
  int answer = jsStoreRead(path.c_str(), read.data(), static_cast<int>(limit));
  // A store that cannot be read is a disk that cannot: the general I/O error.
  if (answer == kRefused) return FileFault::IoError;
  if (answer < 0) return faultOf(answer);
  read.resize(static_cast<std::size_t>(answer));
  bytes = std::move(read);
  return FileFault::None;
}

FileFault WebStorage::readPicture(const std::string& name, std::size_t limit, std::string& bytes) {
  std::string read(limit, '\0');
  int answer = jsPictureRead(name.c_str(), read.data(), static_cast<int>(limit));
  if (answer < 0) return faultOf(answer);
  read.resize(static_cast<std::size_t>(answer));
  bytes = std::move(read);
  return FileFault::None;
}

FileFault WebStorage::ensureExists(const std::string& path) {
  if (!inFolder(path)) return FileFault::PathNotFound;
  jsStoreEnsure(path.c_str());
  return FileFault::None;
}

FileFault WebStorage::replace(const std::string& path, std::string_view bytes) {
  if (!inFolder(path)) return FileFault::PathNotFound;
  return faultOf(jsStoreReplace(path.c_str(), bytes.data(), static_cast<int>(bytes.size())));
}

}  // namespace platform::web
