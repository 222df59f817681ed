// Feeds arbitrary entries to the integer and text parsers and checks what
// must hold for every entry, not only that they return.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/number_parse.h"
#include "console/text_parse.h"
#include "fuzz/property.h"

namespace {

void check(bool holds, const char* property, std::string_view entry) {
  if (!holds) fuzz::failOn(property, "entry", entry);
}

// The refusals count only when neither entry has a value, so whatever a refusal holds beside a
// value is ignored.
bool same(const console::IntegerEntry& a, const console::IntegerEntry& b) {
  return a.value == b.value && (a.value || a.refusal == b.refusal);
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// The forms in which an integer is shown or can be typed back.
std::string printed(int value) {
  // A blank stands where the minus would, and one blank follows: 5 gives " 5 " and -5 gives "-5 ".
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}
std::string inBase(int value, const char* prefix, const char* format) {
  char digits[16];
  // Masking to 16 bits turns a negative value into its two's complement pattern: -1 becomes FFFF
  // with %X and 177777 with %o.
  std::snprintf(digits, sizeof digits, format, static_cast<unsigned>(value) & 0xFFFFu);
  return prefix + std::string(digits);
}

void checkInteger(std::string_view entry) {
  using console::Refusal;
  console::IntegerEntry result = console::parseInteger(entry);
  if (result.value) {
    int v = *result.value;
    for (const std::string& form :
         {printed(v), inBase(v, "&H", "%X"), inBase(v, "&O", "%o"), inBase(v, "&", "%o")}) {
      auto back = console::parseInteger(form);
      // A refused form has no value, and an empty optional never equals a number, so a refusal
      // fails here too.
      check(back.value == *result.value, "value reads back from its printed forms", entry);
    }
    // Entries with & are left out because &HFFFF is -1 without a minus.
    if (entry.find('&') == std::string_view::npos && v < 0) {
      check(entry.find('-') != std::string_view::npos, "a negative decimal has a minus", entry);
    }
  }
  std::string padded = " " + std::string(entry) + "\t ";
  check(same(console::parseInteger(padded), result), "blanks around change nothing", entry);
  check(same(console::parseInteger(upper(entry)), result), "letter case changes nothing", entry);
  // An x is no digit in base 8, 10 or 16, and the refusal must be this one even if the entry alone
  // was refused for another reason.
  auto trailing = console::parseInteger(std::string(entry) + "x");
  check(!trailing.value && trailing.refusal == Refusal::RedoFromStart,
        "a letter after anything is Redo from start", entry);
}

void checkText(std::string_view entry) {
  auto result = console::parseText(entry);
  check(console::parseText(" \t" + std::string(entry)) == result, "leading blanks change nothing",
        entry);
  if (!result) return;
  const std::string& text = *result;
  check(entry.find(text) != std::string_view::npos, "the text is part of the entry", entry);
  std::size_t start = entry.find_first_not_of(" \t");
  // An entry of nothing but blanks has no start and counts as plain; testing npos first keeps the
  // index in range.
  bool quoted = start != std::string_view::npos && entry[start] == '"';
  if (!quoted) {
    check(text.find(',') == std::string::npos, "a plain text holds no comma", entry);
    check(text.empty() || (text.back() != ' ' && text.front() != ' ' && text.front() != '\t'),
          "a plain text is trimmed", entry);
    // A text starting with a quote would be read by the quoted rule the second time.
    if (text.empty() || text.front() != '"') {
      check(console::parseText(text) == result, "a plain text reads back as itself", entry);
    }
  }
  // Quotes must keep commas and outer blanks in the text, and the blank after the closing quote
  // must not matter.
  if (text.find('"') == std::string::npos) {
    check(console::parseText("\"" + text + "\" ") == result, "any text reads back quoted", entry);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view entry(reinterpret_cast<const char*>(data), size);
  checkInteger(entry);
  checkText(entry);
  return 0;
}
