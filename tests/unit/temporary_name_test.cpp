/*
 * Covers both directions of the name a save's temporary file carries: building it from the save's
 * name, the writer's number and the attempt, and reading the writer back out of it. A name that
 * does not parse yields an empty optional, never a number.
 */
#include "platform/common/temporary_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using platform::common::temporaryName;
using platform::common::writerOfTemporary;

TEST(TemporaryName, NamesTheWriterAndTheAttempt) {
  EXPECT_EQ(temporaryName("VORNAKES.SAV", 4321, 0), "VORNAKES.SAV.4321-0.tmp");
  // 4294967295 is the largest 32-bit number, so the round trip shows that the top of the range is
  // not refused with the overflowing rows below.
  EXPECT_EQ(writerOfTemporary(temporaryName("VORNAKES.SAV", 4294967295u, 12), "VORNAKES.SAV"),
            4294967295u);
}

// Only a temporary file of that save, in the exact shape a writer gives it,
// names a writer whose leftovers may be removed.
TEST(TemporaryName, NamesAWriterOnlyInTheExactShape) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> writer;
  };
  // Zero is refused as a writer although it is all digits, and so is a sign. The case of the
  // ending counts too.
  const Case cases[] = {
      {"VORNAKES.SAV.17-3.tmp", 17},
      {"VORNAKES.SAV", std::nullopt},
      {"VORNAKES.SAV.tmp", std::nullopt},
      {"VORNAKES.SAV.17.tmp", std::nullopt},
      {"VORNAKES.SAV.-3.tmp", std::nullopt},
      {"VORNAKES.SAV.17-.tmp", std::nullopt},
      {"VORNAKES.SAV.0-1.tmp", std::nullopt},
      {"VORNAKES.SAV.1x-1.tmp", std::nullopt},
      {"VORNAKES.SAV.+17-1.tmp", std::nullopt},
      {"VORNAKES.SAV.4294967296-1.tmp", std::nullopt},   // past 32 bits
      {"VORNAKES.SAV.12345678901-1.tmp", std::nullopt},  // eleven digits
      {"VORNAKES.SAV.17-3.tmp.tmp", std::nullopt},
      {"VORNAKES.SAVE.17-3.tmp", std::nullopt},
      {"OTHER.SAV.17-3.tmp", std::nullopt},
      {"VORNAKES.SAV.17-3.TMP", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writerOfTemporary(c.name, "VORNAKES.SAV"), c.writer) << c.name;
  }
}

}  // namespace
