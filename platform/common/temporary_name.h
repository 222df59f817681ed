#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::common {

// The temporary file a save writes beside the file it replaces, before it is
// renamed into place: "<fileName>.<process id>-<attempt>.tmp". The writer's
// process id in the name keeps two games in one folder from writing into each
// other's file, and tells which temporary files were left by a game that has
// ended.
std::string temporaryName(const std::string& fileName, std::uint32_t writer, int attempt);

// The process id in such a name of a temporary file of fileName; none for any
// other name.
std::optional<std::uint32_t> writerOfTemporary(std::string_view name, std::string_view fileName);

}  // namespace platform::common
