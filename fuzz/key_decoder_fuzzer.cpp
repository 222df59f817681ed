// Feeds arbitrary terminal input to the key decoder and checks what must hold
// for every input: no control byte leaks out as a typed character, nothing
// stays pending once the Esc pause has passed, and how the bytes were split
// into reads does not change the keys.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using platform::Key;
using platform::KeyKind;
using platform::terminal::kEscapeTimeout;
using platform::terminal::KeyDecoder;

constexpr platform::Nanos kStart = 1'000'000'000;
constexpr platform::Nanos kLater = kStart + 10 * kEscapeTimeout;

void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

void append(std::vector<Key>& keys, const std::vector<Key>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

// The keys of the input read in pieces of the given sizes (cycled), all
// arriving at the same moment, then the Esc pause let run out.
std::vector<Key> decodeInPieces(std::string_view input, std::string_view sizes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  std::size_t next = 0;
  while (!input.empty()) {
    std::size_t size = sizes.empty()
                           ? input.size()
                           : 1 + static_cast<unsigned char>(sizes[next++ % sizes.size()]) % 8;
    if (size > input.size()) size = input.size();
    append(keys, decoder.feed(input.substr(0, size), kStart).keys);
    input.remove_prefix(size);
  }
  append(keys, decoder.feed({}, kLater).keys);
  check(!decoder.deadline(), "nothing pending after the Esc pause");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte says how many of the next bytes choose the read sizes.
  if (size == 0) return 0;
  std::size_t sizeBytes = data[0] % 8;
  if (sizeBytes + 1 > size) return 0;
  std::string_view sizes(reinterpret_cast<const char*>(data + 1), sizeBytes);
  std::string_view input(reinterpret_cast<const char*>(data + 1 + sizeBytes), size - 1 - sizeBytes);

  std::vector<Key> whole = decodeInPieces(input, {});
  for (const Key& key : whole) {
    check(key.kind != KeyKind::Character || key.ch >= 32, "typed characters are printable");
  }
  check(decodeInPieces(input, sizes) == whole, "the split into reads does not change the keys");
  return 0;
}
