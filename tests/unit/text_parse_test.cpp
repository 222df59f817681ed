/*
 * Checks how a typed entry becomes a text or is refused, and that case conversion leaves bytes
 * outside A to Z and a to z alone.
 */
#include "console/text_parse.h"

#include <gtest/gtest.h>

#include "console/line_input.h"

namespace {

using console::parseText;

struct TextCase {
  const char* entry;
  std::optional<std::string> text;  // none: refused
};

// Without quotes a comma refuses the entry. Inside quotes commas and blanks are kept, and a
// missing closing quote is accepted; after a closing quote only spaces and tabs may follow.
TEST(ParseText, ReadsOrRefusesTheseEntries) {
  const TextCase cases[] = {
      {"", ""},
      {"   ", ""},
      {"yes", "yes"},
      {"  yes  ", "yes"},
      {"\tyes", "yes"},
      {"Hello World", "Hello World"},
      {"a\"b", "a\"b"},
      {"yes\t", "yes\t"},  // only trailing spaces go
      {"y, n", std::nullopt},
      {",", std::nullopt},
      {"\"y, n\"", "y, n"},
      {"  \" spaced \"  ", " spaced "},
      {"\"ab", "ab"},
      {"\"ab, ", "ab, "},
      {"\"\"", ""},
      {"\"ab\"\t ", "ab"},
      {"\"ab\"x", std::nullopt},
      {"\"ab\",c", std::nullopt},
      {"\"ab\"\"", std::nullopt},
      {"\xe9t\xe9", "\xe9t\xe9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseText(c.entry), c.text) << '"' << c.entry << '"';
  }
}

TEST(CaseConversion, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(console::toUpper("y"), "Y");
  EXPECT_EQ(console::toUpper("y/n 7"), "Y/N 7");
  EXPECT_EQ(console::toLower("ABC def"), "abc def");
  // These characters sit directly before and after the letter ranges, so a range check that is off
  // by one fails here.
  EXPECT_EQ(console::toUpper("`az{@AZ["), "`AZ{@AZ[");
  EXPECT_EQ(console::toLower("`az{@AZ["), "`az{@az[");
  EXPECT_EQ(console::toUpper("\x81\xe9\xff"), "\x81\xe9\xff");
  EXPECT_EQ(console::toLower("\x80\xc9\xff"), "\x80\xc9\xff");
}

}  // namespace
