/*
 * Runs a program's output through libvterm and lets a test read back the cells, colours, cursor
 * and replies. Bytes pass first through a scanner for the kitty flag stack and then into libvterm,
 * which calls back into the object for property changes, bells and sequences it does not handle
 * itself. Replies gather in one string, libvterm's own and those made here, until a test takes
 * them. Positions count from 1 for callers and from 0 in libvterm.
 */
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include <regex>
#include <utility>

#include "platform/common/cp437.h"
#include "tests/support/vterm_osc.h"
#include "tests/support/vterm_version.h"

namespace testing_support {

namespace {

// Default colours and 24-bit colours both give -1: after `CSI 31 m` the foreground is 1, after
// `CSI 39 m` it is -1.
int paletteIndex(const VTermColor& colour) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  return colour.indexed.idx;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns, bool utf8)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps a pointer to this table, not a copy, so the table must outlive the constructor.
  // One static table can serve all screens, since the object itself comes in as the last argument.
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
#if VTERM_STRINGS_IN_PIECES
  static VTermStateFallbacks fallbacks = [] {
    VTermStateFallbacks c{};
    c.csi = &VtermScreen::onCsi;
    c.osc = [](int command, VTermStringFragment piece, void* self) {
      return handleOsc(command, piece, static_cast<VtermScreen*>(self)->oscText_, onOsc, self);
    };
    return c;
  }();
#else
  static VTermParserCallbacks fallbacks = [] {
    VTermParserCallbacks c{};
    c.csi = &VtermScreen::onCsi;
    c.osc = [](const char* whole, std::size_t length, void* self) {
      return handleOsc(std::string_view(whole, length), onOsc, self);
    };
    return c;
  }();
#endif
  vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks, this);
  // Without this libvterm has no second buffer and does not report VTERM_PROP_ALTSCREEN as on.
  vterm_screen_enable_altscreen(screen_, 1);
  // libvterm needs a reset before its first input. It comes after the callbacks are set, so that
  // the properties it sets reach onTermProp.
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
#if VTERM_STRINGS_IN_PIECES
      // A title arriving as `ab` and `c` is gathered in titleText_ and reaches title_ only with
      // the final piece, so title() does not give half of one.
      if (v->string.initial) me->titleText_.clear();
      me->titleText_.append(v->string.str, v->string.len);
      if (v->string.final) me->title_ = me->titleText_;
#else
      me->title_ = v->string ? v->string : "";
#endif
      break;
    case VTERM_PROP_ALTSCREEN:
      if (v->boolean) me->usedAlternateScreen_ = true;
      break;
  }
  return 1;
}

int VtermScreen::onCsi(const char* leader, const long args[], int count, const char*, char command,
                       void* self) {
  auto* me = static_cast<VtermScreen*>(self);
  std::string_view lead = leader ? leader : "";
  auto arg = [&](int i, long otherwise) {
    return i < count && !CSI_ARG_IS_MISSING(args[i]) ? CSI_ARG(args[i]) : otherwise;
  };
  if (command == 't' && lead.empty()) {
    if (arg(0, 0) == 22) me->titleStack_.push_back(me->title_);
    if (arg(0, 0) == 23 && !me->titleStack_.empty()) {
      me->title_ = me->titleStack_.back();
      me->titleStack_.pop_back();
    }
    return 1;
  }
  if (command == 'u' && lead == "?" && me->speaksKitty) {
    // After libvterm's answers to the questions before this one.
    me->readOutput();
    int flags = me->kittyFlags_.empty() ? 0 : me->kittyFlags_.back();
    me->answers_ += "\x1b[?" + std::to_string(flags) + "u";
    return 1;
  }
  return 0;
}

int VtermScreen::onOsc(int command, std::string_view text, void* self) {
  auto* me = static_cast<VtermScreen*>(self);
  // A reset's number is 100 above that of its colour: 112 gives 12, the cursor colour. Numbers
  // that lead to neither 10 nor 12 return 0, unhandled.
  bool reset = command == 110 || command == 112;
  int which = reset ? command - 100 : command;
  if (which != 10 && which != 12) return 0;
  bool cursor = which == 12;
  std::string& colour = cursor ? me->cursorColour_ : me->foregroundColour_;
  const std::string& answer = cursor ? me->cursorColourAnswer : me->foregroundColourAnswer;
  if (reset) {
    colour.clear();
  } else if (text == "?") {
    if (!answer.empty()) {
      me->readOutput();  // after the answers to the questions before this one
      me->answers_ +=
          "\x1b]" + std::to_string(command) + ";" + (colour.empty() ? answer : colour) + "\a";
    }
  } else {
    colour = std::string(text);
  }
  return 1;
}

// libvterm swallows `CSI < u` unseen, so the kitty pushes and pops are read
// off the bytes themselves, in order; a sequence cut off at the end of the
// bytes is kept until the next ones complete it.
void VtermScreen::scanKittyStack(std::string_view bytes) {
  static const std::regex kPushOrPop("\x1b\\[([<>])([0-9]*)u");
  // With `ESC [ >` kept from the last call, a new `1u` completes a push of 1.
  scanned_ += bytes;
  for (std::sregex_iterator it(scanned_.begin(), scanned_.end(), kPushOrPop), end; it != end;
       ++it) {
    // -1 marks a missing number, which means flags 0 for a push but one entry for a pop. Popping
    // more than there is just empties the stack.
    int number = (*it)[2].length() > 0 ? std::stoi((*it)[2]) : -1;
    if ((*it)[1] == ">") {
      kittyFlags_.push_back(number < 0 ? 0 : number);
    } else {
      for (int n = number < 0 ? 1 : number; n > 0 && !kittyFlags_.empty(); --n)
        kittyFlags_.pop_back();
    }
  }
  std::size_t escape = scanned_.rfind('\x1b');
  // The tail must match right to the end of the bytes, as `ESC [ < 2` does. A complete push or pop
  // ends in `u` and does not match, so it is not counted again next time.
  bool cutOff = escape != std::string::npos &&
                std::regex_match(scanned_.substr(escape), std::regex("\x1b(\\[[<>]?[0-9]*)?"));
  scanned_ = cutOff ? scanned_.substr(escape) : "";
}

void VtermScreen::feed(std::string_view bytes) {
  // The stack is brought up to date before libvterm parses the bytes, because onCsi reads it when
  // it answers a query among them.
  scanKittyStack(bytes);
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::readOutput() {
  char buffer[256];
  while (std::size_t n = vterm_output_read(vt_, buffer, sizeof buffer)) answers_.append(buffer, n);
}

std::string VtermScreen::takeAnswers() {
  readOutput();
  return std::exchange(answers_, {});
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
  out.directBackground = VTERM_COLOR_IS_RGB(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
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
    platform::common::appendUtf8(text, cell(row, column).glyph);
  // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole string goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string VtermScreen::text() const {
  std::string all;
  for (int row = 1; row <= rows_; ++row)
    for (int column = 1; column <= columns_; ++column)
      platform::common::appendUtf8(all, cell(row, column).glyph);
  return all;
}

bool VtermScreen::applicationCursorKeys() const {
  // Waiting replies are dropped so that only the key's own bytes are read back; a test that wants
  // them calls takeAnswers first.
  char discard[256];
  while (vterm_output_read(vt_, discard, sizeof discard) > 0) {
  }
  // Pressing Up reveals the mode: libvterm sends ESC O A in application mode and ESC [ A
  // otherwise.
  vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE);
  char sent[16];
  std::size_t length = vterm_output_read(vt_, sent, sizeof sent);
  return std::string_view(sent, length) == "\x1bOA";
}

std::string VtermScreen::words() const {
  std::string out;
  // A space is added only after a non-space, so leading ones vanish, while a run at the end leaves
  // one.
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
