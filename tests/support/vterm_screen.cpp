#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include "platform/terminal/cp437.h"

namespace testing_support {

namespace {

int paletteIndex(const VTermColor& colour) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  return colour.indexed.idx;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
      return onTermProp(prop, value, self);
    };
    c.bell = [](void* self) {
      ++static_cast<VtermScreen*>(self)->bells_;
      return 1;
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

int VtermScreen::onTermProp(int prop, const void* value, void* self) {
  auto* me = static_cast<VtermScreen*>(self);
  const auto* v = static_cast<const VTermValue*>(value);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      me->cursorVisible_ = v->boolean;
      break;
    case VTERM_PROP_CURSORSHAPE:
      me->cursorShape_ = v->number;
      break;
    case VTERM_PROP_TITLE:
      me->title_ = v->string ? v->string : "";
      break;
    case VTERM_PROP_ALTSCREEN:
      if (v->boolean) me->usedAlternateScreen_ = true;
      break;
  }
  return 1;
}

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

std::string VtermScreen::takeAnswers() {
  std::string answers;
  char buffer[256];
  while (std::size_t n = vterm_output_read(vt_, buffer, sizeof buffer)) answers.append(buffer, n);
  return answers;
}

void VtermScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

VtermScreen::Cell VtermScreen::cell(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  Cell out;
  out.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.foreground = paletteIndex(c.fg);
  out.background = paletteIndex(c.bg);
  out.blink = c.attrs.blink;
  return out;
}

VtermScreen::CellRgb VtermScreen::rgb(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  CellRgb out;
  out.direct = VTERM_COLOR_IS_RGB(&c.fg) && VTERM_COLOR_IS_RGB(&c.bg);
  auto convert = [this](VTermColor colour) {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  };
  out.foreground = convert(c.fg);
  out.background = convert(c.bg);
  return out;
}

std::string VtermScreen::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column)
    platform::terminal::appendUtf8(text, cell(row, column).glyph);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string VtermScreen::text() const {
  std::string all;
  for (int row = 1; row <= rows_; ++row)
    for (int column = 1; column <= columns_; ++column)
      platform::terminal::appendUtf8(all, cell(row, column).glyph);
  return all;
}

bool VtermScreen::applicationCursorKeys() const {
  char discard[256];
  while (vterm_output_read(vt_, discard, sizeof discard) > 0) {
  }
  vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE);
  char sent[16];
  std::size_t length = vterm_output_read(vt_, sent, sizeof sent);
  return std::string_view(sent, length) == "\x1bOA";
}

std::string VtermScreen::words() const {
  std::string out;
  for (char c : text())
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  return out;
}

int VtermScreen::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace testing_support
