#include "platform/common/plain_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace platform::common {

namespace {

std::size_t indexOf(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kColumns + column - 1);
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The characters of rows first to first + count - 1, trailing blanks removed.
std::string rowsText(const Cells& cells, int first, int count) {
  int last = std::min(first + count - 1, kRows);
  std::string text;
  for (std::size_t i = indexOf(first, 1); i <= indexOf(last, kColumns); ++i) {
    text += static_cast<char>(cells[i].ch);
  }
  return trimmed(std::move(text));
}

// The code page's shades, box lines and blocks, and its small square.
bool isBlockGlyph(char c) {
  auto ch = static_cast<std::uint8_t>(c);
  return (ch >= 176 && ch <= 223) || ch == 254;
}

bool isRuleCharacter(char c) { return c == '-' || c == '_' || c == '=' || c == '|' || c == '+'; }

// A row of a drawing: one that holds a block or box glyph, or one made of
// nothing but rule characters. Its other characters are words in it.
bool isDrawingRow(std::string_view text) {
  if (std::any_of(text.begin(), text.end(), isBlockGlyph)) return true;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || isRuleCharacter(c); });
}

// The row's words, one blank between them; a drawing's glyphs count as blanks.
std::string wordsOf(std::string_view text, bool drawing) {
  std::string words;
  bool gap = false;
  for (char c : text) {
    if (c == ' ' || (drawing && (isBlockGlyph(c) || isRuleCharacter(c)))) {
      gap = !words.empty();
    } else {
      if (gap) words += ' ';
      words += c;
      gap = false;
    }
  }
  return words;
}

// What a row holds after the words it begins with, from its next word on.
std::string afterWords(std::string_view text, std::string_view words) {
  auto count = static_cast<std::size_t>(std::count(words.begin(), words.end(), ' ')) + 1;
  std::size_t at = 0;
  for (std::size_t word = 0; word <= count; ++word) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return {};
    if (word < count) at = text.find(' ', at);
  }
  return std::string(text.substr(at));
}

// A changed row's line: none for a row whose words are those it held (the
// text moved, as the intro's title slides), the words it gained for a row
// that only grew at its end, else the row.
std::optional<std::string> changedRowLine(const std::string& text, const std::string& was) {
  std::string words = wordsOf(text, false);
  std::string before = isDrawingRow(was) ? std::string() : wordsOf(was, false);
  if (words == before) return std::nullopt;
  if (!before.empty() && words.starts_with(before + ' ')) return afterWords(text, before);
  return text;
}

void scrollUp(Cells& cells, const Scroll& scroll) {
  auto begin = cells.begin() + static_cast<std::ptrdiff_t>(indexOf(scroll.top, 1));
  auto end = cells.begin() + static_cast<std::ptrdiff_t>(indexOf(scroll.bottom, kColumns) + 1);
  std::copy(begin + kColumns, end, begin);
  std::fill(end - kColumns, end, Cell{});
}

// The lines of the rows that changed, top to bottom, entry rows aside. The
// changed rows of a drawing next to one another are one line that keeps the
// drawing's words; a rule alone, one row with no words, says nothing.
std::vector<std::string> changedLines(const Cells& before, const Cells& now,
                                      const std::array<bool, kRows + 1>& entryRow) {
  std::vector<std::string> lines;
  int drawingRows = 0;
  std::string drawingWords;
  auto endDrawing = [&] {
    if (drawingRows > 1 || !drawingWords.empty()) lines.push_back(drawingLine(drawingWords));
    drawingRows = 0;
    drawingWords.clear();
  };
  for (int r = 1; r <= kRows; ++r) {
    std::string text = rowsText(now, r, 1);
    std::string was = rowsText(before, r, 1);
    if (entryRow[r] || text.empty() || text == was) {
      endDrawing();
    } else if (isDrawingRow(text)) {
      ++drawingRows;
      std::string words = wordsOf(text, true);
      if (!words.empty()) drawingWords += (drawingWords.empty() ? "" : " ") + words;
    } else {
      endDrawing();
      if (std::optional<std::string> line = changedRowLine(text, was))
        lines.push_back(std::move(*line));
    }
  }
  endDrawing();
  return lines;
}

// The entry line while the editor waits: its prompt, from the row's first
// column, and the entry's characters, the blanks typed at its end included.
std::optional<PlainMemory::OpenEntry> entryLine(const Cells& cells, const CursorView& cursor) {
  const EntryView& entry = cursor.entry;
  if (!cursor.visible || entry.row < 1 || entry.row > kRows) return std::nullopt;
  std::size_t first = indexOf(entry.row, 1);
  std::size_t end = std::min(
      indexOf(entry.row, entry.column) + static_cast<std::size_t>(entry.length), cells.size());
  std::string text;
  for (std::size_t i = first; i < end; ++i) text += static_cast<char>(cells[i].ch);
  int lastRow = end > first ? static_cast<int>((end - 1) / kColumns) + 1 : entry.row;
  bool cursorAtEnd = cursor.row >= 1 && indexOf(cursor.row, cursor.column) == end;
  return PlainMemory::OpenEntry{entry.row, lastRow - entry.row + 1, std::move(text), cursorAtEnd};
}

// The open line from what it shows to now: what was typed at its end is
// echoed, any other change writes it again whole.
void bringUpTo(std::vector<PlainLine>& out, const std::string& shown, const std::string& now) {
  if (now == shown) return;
  if (now.starts_with(shown)) {
    out.push_back({PlainLine::Kind::EntryAppend, now.substr(shown.size())});
  } else {
    int shorterBy = std::max(0, static_cast<int>(shown.size()) - static_cast<int>(now.size()));
    out.push_back({PlainLine::Kind::EntryRewrite, now, shorterBy});
  }
}

}  // namespace

// Each under 80 characters, so that no terminal wraps it mid-word.
std::string pictureLine(const std::string& fileName) {
  if (fileName == "intro.b")
    return "Picture: the title VORNAKESTER, a laptop dialling out. Press any key.";
  if (fileName == "die.b")
    return "Picture: police lights, the word BUSTED and handcuffs. Game over.";
  if (fileName == "kudos.b")
    return "Picture: a trophy, the word KUDOS and the Hall of Fame. You win.";
  return "Picture: " + fileName + ".";
}

std::string drawingLine(const std::string& words) {
  if (words.empty()) return "Drawing of blocks and lines.";
  return "Drawing of blocks and lines, with the words: " + words + ".";
}

PlainLines plainLines(const PlainMemory& last, const PlainFrame& now) {
  PlainLines result;
  std::vector<PlainLine>& out = result.lines;
  Cells before = last.cells;
  std::optional<PlainMemory::OpenEntry> open = last.entry;
  for (const Scroll& scroll : now.scrolls) {
    scrollUp(before, scroll);
    if (open && open->row > scroll.top && open->row <= scroll.bottom) {
      --open->row;
    } else if (open && open->row == scroll.top) {
      open->row = 0;
    }
  }
  std::optional<PlainMemory::OpenEntry> entry = entryLine(now.cells, now.cursor);

  // The entry lines are written as entries, never as rows.
  std::array<bool, kRows + 1> entryRow{};
  auto markRows = [&](const std::optional<PlainMemory::OpenEntry>& line) {
    if (!line || line->row == 0) return;
    for (int r = line->row; r < line->row + line->rows && r <= kRows; ++r) entryRow[r] = true;
  };
  bool continues = open && entry && !now.entryEnded && open->row == entry->row;
  // Once the entry is over, a row that no longer shows it is read as any other.
  if (open && !continues && open->row != 0 &&
      !rowsText(now.cells, open->row, open->rows).starts_with(trimmed(open->text)))
    open->row = 0;
  markRows(open);
  markRows(entry);
  std::vector<std::string> changed;
  if (now.picture.empty()) changed = changedLines(before, now.cells, entryRow);

  if (continues && changed.empty() && now.picture.empty()) {
    bringUpTo(out, open->text, entry->text);
  } else {
    if (open) {
      // What was typed with the Enter that ended it still shows at its end;
      // a row that no longer holds the entry is not written again.
      std::string final = open->row != 0 ? rowsText(now.cells, open->row, open->rows) : "";
      if (final.size() > open->text.size() && final.starts_with(open->text)) {
        out.push_back({PlainLine::Kind::EntryAppend, final.substr(open->text.size())});
      } else if (open->row == 0 && open->cursorAtEnd && !now.typedBeforeEnter.empty()) {
        out.push_back({PlainLine::Kind::EntryAppend, now.typedBeforeEnter});
      }
      out.push_back({PlainLine::Kind::EntryEnd, {}});
    }
    if (!now.picture.empty()) out.push_back({PlainLine::Kind::Line, pictureLine(now.picture)});
    for (std::string& text : changed) out.push_back({PlainLine::Kind::Line, std::move(text)});
    if (entry) out.push_back({PlainLine::Kind::Entry, entry->text});
  }
  result.memory.cells = now.cells;
  result.memory.entry = entry;
  return result;
}

void PlainLineScreen::present(const Cells& cells, const CursorView& cursor,
                              const ScreenHistory& history) {
  frame_.cells = cells;
  frame_.cursor = cursor;
  frame_.scrolls.insert(frame_.scrolls.end(), history.scrolls.begin(), history.scrolls.end());
  if (!history.picture.empty()) frame_.picture = history.picture;
}

void PlainLineScreen::keysArrived(const std::vector<Key>& keys) {
  for (Key key : keys) {
    if (frame_.entryEnded) return;
    if (key.kind == KeyKind::Enter) {
      frame_.entryEnded = true;
      if (!onlyCharactersTyped_) frame_.typedBeforeEnter.clear();
    } else if (key.kind == KeyKind::Character) {
      frame_.typedBeforeEnter += static_cast<char>(key.ch);
    } else if (key.kind != KeyKind::Modifier) {
      onlyCharactersTyped_ = false;
    }
  }
}

std::vector<PlainLine> PlainLineScreen::atKeyWait() {
  PlainLines made = plainLines(memory_, frame_);
  memory_ = std::move(made.memory);
  frame_.scrolls.clear();
  frame_.picture.clear();
  frame_.entryEnded = false;
  frame_.typedBeforeEnter.clear();
  onlyCharactersTyped_ = true;
  return std::move(made.lines);
}

std::vector<PlainLine> PlainLineScreen::atPause() {
  if (memory_.entry && !frame_.entryEnded) return {};
  return atKeyWait();
}

std::vector<PlainLine> PlainLineScreen::atEnd() {
  frame_.cursor.visible = false;
  return atKeyWait();
}

std::vector<PlainLine> PlainLineScreen::interrupt() {
  if (!memory_.entry) return {};
  const PlainMemory::OpenEntry& entry = *memory_.entry;
  if (entry.row != 0) {
    auto first = memory_.cells.begin() + static_cast<std::ptrdiff_t>(indexOf(entry.row, 1));
    int rows = std::min(entry.rows, kRows - entry.row + 1);
    std::fill(first, first + rows * kColumns, Cell{});
  }
  memory_.entry.reset();
  return {{PlainLine::Kind::EntryEnd, {}}};
}

}  // namespace platform::common
