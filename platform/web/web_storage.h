// The browser's Storage: the save file in the page's IndexedDB store
// (web/storage.js), read afresh at every read, so that two tabs behave as two
// games in one folder; where the browser keeps no store, in the page's memory
// for as long as the page is open. The pictures come with the page
// (web/page.js). Built only with emscripten (web/CMakeLists.txt).
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform::web {

class WebStorage final : public Storage {
 public:
  FileFault readStart(const std::string& path, std::size_t limit, std::string& bytes) override;
  FileFault readPicture(const std::string& name, std::size_t limit, std::string& bytes) override;
  FileFault ensureExists(const std::string& path) override;
  // One transaction of the store: it takes the new bytes or keeps the old
  // ones; a store that refuses (full, gone) is a device fault.
  FileFault replace(const std::string& path, std::string_view bytes) override;
  // A replace leaves nothing behind in the store.
  void removeStaleTemporaryFiles(const std::string&) override {}
};

}  // namespace platform::web
