/*
 * Feeds terminal bytes to KeyDecoder and compares the keys, replies, suspend request and deadline
 * that come out. The time of each read is an argument, so timeouts are tested without sleeping. A
 * decoder carries state from one feed to the next, such as an unfinished sequence or an answer
 * that is due, so each test builds its own. Most cases are table rows run by parameterized suites:
 * bytes given at once, reads spread over time, colour answers, and a terminal's own key strings.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/terminal/key_decoder.h"

namespace platform {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Key.
// The character is printed as a number, which keeps control codes and code page characters
// readable in a failure message.
void PrintTo(const Key& key, std::ostream* os) {
  *os << "Key{" << static_cast<int>(key.kind) << ", " << static_cast<int>(key.ch) << "}";
}
}  // namespace platform

namespace {

using platform::characterKey;
using platform::Key;
using platform::KeyKind;
using platform::Nanos;
using platform::terminal::KeyDecoder;

// Nanos counts nanoseconds, so 25 * kMs is 25,000,000.
constexpr Nanos kMs = 1'000'000;

// An expected key that stands for no character has 0 as its character code.
Key k(KeyKind kind) { return {kind, 0}; }

// Feeds all bytes at once, then lets any pending Esc time out.
std::vector<Key> decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys = decoder.feed(bytes, 0).keys;
  // No bytes arrive here, only time passes: 1000 ms is far beyond the 25 ms after which a pending
  // Esc resolves. Without this second feed, a lone Esc at the end of the input would be missing
  // from the result.
  auto rest = decoder.feed({}, 1000 * kMs).keys;
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

struct BytesCase {
  // The name becomes part of the test's name, so it must be unique within the suite and made of
  // letters and digits.
  const char* name;
  // Built from a string literal, which ends at its first zero byte, so a row written this way
  // cannot contain one.
  std::string bytes;
  std::vector<Key> keys;
};
// Prints the name alone, so that a failing row does not send its escape sequences to the terminal
// running the tests.
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class DecodesBytes : public testing::TestWithParam<BytesCase> {};

TEST_P(DecodesBytes, IntoKeys) { EXPECT_EQ(decode(GetParam().bytes), GetParam().keys); }

// In the CSI forms a second parameter of 5 means Ctrl: ESC [ 1 ; 5 D is CtrlLeft, while ESC [ 1 ;
// 2 A is Other. A $ ends a sequence with plain parameters, so the x after ESC [ 2 $ is a key, but
// in the ? report it is followed by a final y that belongs to the report. A character outside the
// code page still gives Other, whereas malformed UTF-8 gives no key. The last literal is split
// because \xc3a would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, DecodesBytes,
    testing::Values(
        BytesCase{"Printable",
                  "a Z~",
                  {characterKey('a'), characterKey(' '), characterKey('Z'), characterKey('~')}},
        BytesCase{"EnterCr", "\r", {k(KeyKind::Enter)}},
        BytesCase{"EnterLf", "\n", {k(KeyKind::Enter)}},
        BytesCase{"BackspaceDel", "\x7f", {k(KeyKind::Backspace)}},
        BytesCase{"BackspaceBs", "\b", {k(KeyKind::Backspace)}},
        BytesCase{"Tab", "\t", {k(KeyKind::Tab)}},
        BytesCase{"CtrlCIsBreak", "\x03", {k(KeyKind::Break)}},
        BytesCase{"CtrlUIsEscape", "\x15", {k(KeyKind::Escape)}},
        BytesCase{"OtherControl", "\x01", {k(KeyKind::Other)}},
        BytesCase{"CsiArrows",
                  "\x1b[A\x1b[B\x1b[C\x1b[D",
                  {k(KeyKind::Up), k(KeyKind::Down), k(KeyKind::Right), k(KeyKind::Left)}},
        BytesCase{"Ss3Arrows",
                  "\x1bOA\x1bOB\x1bOC\x1bOD",
                  {k(KeyKind::Up), k(KeyKind::Down), k(KeyKind::Right), k(KeyKind::Left)}},
        BytesCase{"XtermHomeEnd",
                  "\x1b[H\x1b[F\x1bOH\x1bOF",
                  {k(KeyKind::Home), k(KeyKind::End), k(KeyKind::Home), k(KeyKind::End)}},
        BytesCase{"Vt220HomeEnd", "\x1b[1~\x1b[4~", {k(KeyKind::Home), k(KeyKind::End)}},
        BytesCase{"RxvtHomeEnd", "\x1b[7~\x1b[8~", {k(KeyKind::Home), k(KeyKind::End)}},
        BytesCase{"InsertDelete", "\x1b[2~\x1b[3~", {k(KeyKind::Insert), k(KeyKind::Delete)}},
        BytesCase{"XtermCtrlKeys",
                  "\x1b[1;5D\x1b[1;5C\x1b[1;5F",
                  {k(KeyKind::CtrlLeft), k(KeyKind::CtrlRight), k(KeyKind::CtrlEnd)}},
        BytesCase{"OldXtermCtrlKeys",
                  "\x1bO5D\x1bO5C\x1bO5F",
                  {k(KeyKind::CtrlLeft), k(KeyKind::CtrlRight), k(KeyKind::CtrlEnd)}},
        BytesCase{"RxvtCtrlKeys",
                  "\x1bOd\x1bOc\x1b[8^",
                  {k(KeyKind::CtrlLeft), k(KeyKind::CtrlRight), k(KeyKind::CtrlEnd)}},
        BytesCase{"TildeCtrlEnd", "\x1b[4;5~\x1b[8;5~", {k(KeyKind::CtrlEnd), k(KeyKind::CtrlEnd)}},
        BytesCase{"KeypadEnterAndDigits",
                  "\x1bOM\x1bOq\x1bOm",
                  {k(KeyKind::Enter), characterKey('1'), characterKey('-')}},
        // Keys the game does not use: one Other each, no byte shown as a character.
        BytesCase{"FunctionKeys",
                  "\x1bOP\x1b[15~\x1b[[A",
                  {k(KeyKind::Other), k(KeyKind::Other), k(KeyKind::Other)}},
        BytesCase{"PageUpAndModifiedArrows",
                  "\x1b[5~\x1b[1;2A\x1b[1;5A\x1bOa",
                  {k(KeyKind::Other), k(KeyKind::Other), k(KeyKind::Other), k(KeyKind::Other)}},
        BytesCase{
            "RxvtShiftInsertLeavesNextKey", "\x1b[2$x", {k(KeyKind::Other), characterKey('x')}},
        BytesCase{"Mouse", "\x1b[<0;10;5M", {k(KeyKind::Other)}},
        // Only the terminal sends these, as answers: no key, whatever comes after.
        BytesCase{"Reports",
                  "\x1b[?1;2c\x1b[>41;354;0cx\x1b[?2004;2$yz",
                  {characterKey('x'), characterKey('z')}},
        BytesCase{"StOutsideKeypadMode",
                  "\x1b[4h\x1b[P\x1b[J",
                  {k(KeyKind::Insert), k(KeyKind::Delete), k(KeyKind::CtrlEnd)}},
        BytesCase{"OtherModesAndErasesAreNoKeys",
                  "\x1b[1h\x1b[2P\x1b[2J",
                  {k(KeyKind::Other), k(KeyKind::Other), k(KeyKind::Other)}},
        // The game uses nothing with Alt: Esc and a key that came with it
        // (tmux within its escape-time) are both keys.
        BytesCase{"EscThenLetter", "\x1bx", {k(KeyKind::Escape), characterKey('x')}},
        BytesCase{"EscThenEnter", "\x1b\r", {k(KeyKind::Escape), k(KeyKind::Enter)}},
        BytesCase{"EscThenUtf8", "\x1b\xc3\xa9", {k(KeyKind::Escape), characterKey(0x82)}},
        BytesCase{"SequenceThenCharacter", "\x1b[Ax", {k(KeyKind::Up), characterKey('x')}},
        BytesCase{"SequenceBrokenByControl", "\x1b[1\r", {k(KeyKind::Other), k(KeyKind::Enter)}},
        BytesCase{"EscEscSequence", "\x1b\x1b[A", {k(KeyKind::Escape), k(KeyKind::Up)}},
        BytesCase{
            "Utf8InCodePage", "é░█", {characterKey(0x82), characterKey(0xB0), characterKey(0xDB)}},
        // A key all the same: it ends a key wait, and the line editor ignores it.
        BytesCase{"Utf8NotInCodePage", "€x", {k(KeyKind::Other), characterKey('x')}},
        // The smiley is code 1: a control code, not a character that can be typed.
        BytesCase{"Utf8BelowSpace", "☺", {k(KeyKind::Other)}},
        BytesCase{"Utf8EncodingNoCharacter",
                  "\xe0\x80\xa0\xed\xa0\x80\xf4\x90\x80\x80",  // overlong, surrogate, too large
                  {}},
        BytesCase{"BrokenUtf8",
                  "\x80\xff\xc3"
                  "a",
                  {characterKey('a')}}),
    [](const auto& param) { return param.param.name; });

// One read from the terminal. An empty string stands for a wake-up with no input, which lets a
// timeout take effect.
struct Step {
  std::string bytes;
  // Absolute time on the decoder's clock, not the gap since the step before.
  Nanos at;
};

struct TimedCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Key> keys;
};
void PrintTo(const TimedCase& c, std::ostream* os) { *os << c.name; }

// Takes the decoder by reference, so that what one step leaves unfinished is still there for the
// next, and so that a caller can pass one built with its own key strings.
std::vector<Key> feedSteps(KeyDecoder& decoder, const std::vector<Step>& steps) {
  std::vector<Key> keys;
  for (const Step& step : steps) {
    auto got = decoder.feed(step.bytes, step.at).keys;
    keys.insert(keys.end(), got.begin(), got.end());
  }
  return keys;
}

class DecodesOverTime : public testing::TestWithParam<TimedCase> {};

TEST_P(DecodesOverTime, IntoKeys) {
  // No closing feed follows the steps here, unlike in decode, so a row can show that an Esc is
  // still pending.
  KeyDecoder decoder;
  EXPECT_EQ(feedSteps(decoder, GetParam().steps), GetParam().keys);
}

// The limit is 25 ms after the last byte, inclusive: at 24 ms Esc still waits, at 25 ms it is a
// key. In TimerRestartsWithEachByte the read at 40 ms is only 20 ms after the [, and A at 44 ms is
// 24 ms after it, so the sequence holds; counted from the Esc it would have expired. Late bytes do
// not join an expired sequence. When time runs out, a cut-off escape sequence gives one Other, but
// a cut-off UTF-8 character gives nothing.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, DecodesOverTime,
    testing::Values(
        TimedCase{"EscWaitsForMoreBytes", {{"\x1b", 0}, {"", 24 * kMs}}, {}},
        TimedCase{"EscAloneAfterTimeout", {{"\x1b", 0}, {"", 25 * kMs}}, {k(KeyKind::Escape)}},
        TimedCase{"SequenceSplitAcrossReads", {{"\x1b", 0}, {"[A", 10 * kMs}}, {k(KeyKind::Up)}},
        TimedCase{
            "SequenceSplitInParameters", {{"\x1b[1;", 0}, {"5D", 5 * kMs}}, {k(KeyKind::CtrlLeft)}},
        // The Esc key, then [ and A typed by hand.
        TimedCase{"LateBytesAreKeysOfTheirOwn",
                  {{"\x1b", 0}, {"[A", 30 * kMs}},
                  {k(KeyKind::Escape), characterKey('['), characterKey('A')}},
        TimedCase{"UnfinishedSequenceIsSwallowed",
                  {{"\x1b[1;", 0}, {"", 25 * kMs}, {"x", 40 * kMs}},
                  {k(KeyKind::Other), characterKey('x')}},
        TimedCase{"TimerRestartsWithEachByte",
                  {{"\x1b", 0}, {"[", 20 * kMs}, {"", 40 * kMs}, {"A", 44 * kMs}},
                  {k(KeyKind::Up)}},
        TimedCase{"Utf8SplitAcrossReads", {{"\xc3", 0}, {"\xa9", 1 * kMs}}, {characterKey(0x82)}},
        TimedCase{"UnfinishedUtf8IsDropped",
                  {{"\xe2\x96", 0}, {"", 30 * kMs}, {"a", 31 * kMs}},
                  {characterKey('a')}}),
    [](const auto& param) { return param.param.name; });

using platform::terminal::Reply;

// The answer to the cursor position question looks like Ctrl+F3 (`ESC [ 1 ;
// 5 R`): it is taken as the answer once, when one is due, however late.
TEST(KeyDecoder, CursorPositionAnswerIsNoKeyWhenOneIsDue) {
  KeyDecoder decoder;
  // No answer is due yet, so the same form is an ordinary key the game does not use.
  EXPECT_EQ(decoder.feed("\x1b[1;5R", 0).keys, (std::vector<Key>{k(KeyKind::Other)}));

  decoder.expectCursorPosition();
  // The answer is cut in the middle of its parameters. The a before it is delivered at once and
  // does not wait for the rest.
  auto first = decoder.feed("a\x1b[12;", 1 * kMs);
  auto rest = decoder.feed("40Rb\x1b[?27u\x1b[?1;2c", 2 * kMs);
  EXPECT_EQ(first.keys, (std::vector<Key>{characterKey('a')}));
  EXPECT_TRUE(first.replies.empty());
  EXPECT_EQ(rest.keys, (std::vector<Key>{characterKey('b')}));
  // Replies keep the order of arrival. The position holds row 12, then column 40; the other two
  // carry no numbers, so the 27 and the 1;2 are dropped.
  EXPECT_EQ(rest.replies, (std::vector<Reply>{{Reply::Kind::CursorPosition, {12, 40}},
                                              {Reply::Kind::KittyKeyboard, {}},
                                              {Reply::Kind::DeviceAttributes, {}}}));

  // The first answer used up the expectation, so a second one is a key again.
  auto again = decoder.feed("\x1b[3;4R", 3 * kMs);
  EXPECT_EQ(again.keys, (std::vector<Key>{k(KeyKind::Other)}));
  EXPECT_TRUE(again.replies.empty());
}

// The answers to the colour questions (the text's, then the cursor's), while
// one is due: a reply and never a key, whole or split over reads, ended by
// BEL, ESC \ or the 8-bit ST; an OSC string that is no colour, or is broken
// off, is swallowed too.
struct ColourAnswerCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Key> keys;
  std::vector<std::string> colours;  // the replies' colours ("text ...": OSC 10's)
};
void PrintTo(const ColourAnswerCase& c, std::ostream* os) { *os << c.name; }

class DecodesColourAnswers : public testing::TestWithParam<ColourAnswerCase> {};

TEST_P(DecodesColourAnswers, IntoRepliesAndNoKeys) {
  KeyDecoder decoder;
  // Must come before the first feed: with no colour due, ESC ] is read as two typed keys.
  decoder.expectCursorColour();
  std::vector<Key> keys;
  std::vector<std::string> colours;
  for (const Step& step : GetParam().steps) {
    auto got = decoder.feed(step.bytes, step.at);
    keys.insert(keys.end(), got.keys.begin(), got.keys.end());
    for (const Reply& reply : got.replies) {
      if (reply.kind == Reply::Kind::ForegroundColour) {
        colours.push_back("text " + reply.colour);
      } else {
        // A row's answers may produce only the two colour kinds, so a reply of another kind fails
        // here instead of passing as a cursor colour.
        EXPECT_EQ(reply.kind, Reply::Kind::CursorColour);
        colours.push_back(reply.colour);
      }
    }
  }
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_EQ(colours, GetParam().colours);
}

// The colour text is handed on as the terminal wrote it, with short fields not widened: rgb:ff/0/8
// stays so. A five-digit field such as 12345 is rejected, and the string is still swallowed.
// SplitOverReads also cuts the ending between ESC and the backslash. In TextColourFirst, the
// text's colour does not use up the expectation of the cursor's, which is still read after it.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, DecodesColourAnswers,
    testing::Values(
        ColourAnswerCase{
            "EndedByBel", {{"\x1b]12;rgb:1234/5678/9abc\a", 0}}, {}, {"rgb:1234/5678/9abc"}},
        ColourAnswerCase{"EndedBySt", {{"\x1b]12;rgb:ff/0/8\x1b\\", 0}}, {}, {"rgb:ff/0/8"}},
        ColourAnswerCase{"EndedByEightBitSt", {{"\x1b]12;rgb:ff/0/8\x9c", 0}}, {}, {"rgb:ff/0/8"}},
        ColourAnswerCase{
            "WithAlpha", {{"\x1b]12;rgba:ffff/0/0/8000\a", 0}}, {}, {"rgba:ffff/0/0/8000"}},
        ColourAnswerCase{"SplitOverReads",
                         {{"\x1b", 0},
                          {"]12;rgb:12", 1 * kMs},
                          {"34/5678/9abc\x1b", 3 * kMs},
                          {"\\", 5 * kMs},
                          {"x", 40 * kMs}},
                         {characterKey('x')},
                         {"rgb:1234/5678/9abc"}},
        ColourAnswerCase{"KeysAroundIt",
                         {{"a\x1b]12;rgb:0/0/0\ab", 0}},
                         {characterKey('a'), characterKey('b')},
                         {"rgb:0/0/0"}},
        ColourAnswerCase{"TextColourFirst",
                         {{"\x1b]10;rgb:0/0/0\x1b\\\x1b]12;rgb:1/2/3\a", 0}},
                         {},
                         {"text rgb:0/0/0", "rgb:1/2/3"}},
        ColourAnswerCase{"NoColour", {{"\x1b]12;blue\a", 0}, {"", 40 * kMs}}, {}, {}},
        ColourAnswerCase{"FieldTooLong", {{"\x1b]12;rgb:12345/0/0\a", 0}}, {}, {}},
        ColourAnswerCase{"AnotherOsc", {{"\x1b]11;rgb:0/0/0\x1b\\", 0}}, {}, {}},
        // Broken off by a key's sequence: what came is swallowed, the key is kept.
        ColourAnswerCase{"BrokenOff", {{"\x1b]12;rgb:1\x1b[A", 0}}, {k(KeyKind::Up)}, {}}),
    [](const auto& param) { return param.param.name; });

// Only while the answer is due: once the colour or the device attributes
// (which come after it) are in, ESC ] is the Esc key and ] typed at once.
TEST(KeyDecoder, ColourAnswerIsDueUntilTheDeviceAttributes) {
  KeyDecoder decoder;
  // Both keys come from the same feed: with no colour due, ESC ] starts nothing worth waiting for,
  // so there is no 25 ms delay.
  EXPECT_EQ(decoder.feed("\x1b]", 0).keys,
            (std::vector<Key>{k(KeyKind::Escape), characterKey(']')}));

  decoder.expectCursorColour();
  // The device attributes arrive without a colour before them, which means that the terminal did
  // not answer the question, so the decoder stops expecting one.
  auto attributes = decoder.feed("\x1b[?62c", 1 * kMs);
  EXPECT_EQ(attributes.replies, (std::vector<Reply>{{Reply::Kind::DeviceAttributes, {}}}));
  EXPECT_EQ(decoder.feed("\x1b]", 2 * kMs).keys,
            (std::vector<Key>{k(KeyKind::Escape), characterKey(']')}));

  // The expectation can be set again on the same decoder; this time the colour itself ends it.
  decoder.expectCursorColour();
  EXPECT_EQ(decoder.feed("\x1b]12;rgb:0/0/0\a", 3 * kMs).replies.size(), 1u);
  EXPECT_EQ(decoder.feed("\x1b]", 4 * kMs).keys,
            (std::vector<Key>{k(KeyKind::Escape), characterKey(']')}));
}

// A terminal's own key strings (from terminfo) come before the built-in forms.
class DecodesTerminalKeys : public testing::TestWithParam<TimedCase> {};

TEST_P(DecodesTerminalKeys, IntoKeys) {
  // The second string is the beginning of the third. After ESC Z q the decoder therefore has to
  // wait: another q makes it End, a timeout leaves Home.
  KeyDecoder decoder({{"\x1b[2~", k(KeyKind::Delete)},  // unlike the built-in Insert
                      {"\x1bZq", k(KeyKind::Home)},     // a form the built-in table lacks
                      {"\x1bZqq", k(KeyKind::End)}});
  EXPECT_EQ(feedSteps(decoder, GetParam().steps), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, DecodesTerminalKeys,
    testing::Values(
        TimedCase{
            "OwnStringWins", {{"\x1b[2~\x1b[3~", 0}}, {k(KeyKind::Delete), k(KeyKind::Delete)}},
        TimedCase{"LongestMatch", {{"\x1bZqqa", 0}}, {k(KeyKind::End), characterKey('a')}},
        TimedCase{"SplitAcrossReads", {{"\x1bZ", 0}, {"qq", 5 * kMs}}, {k(KeyKind::End)}},
        TimedCase{"ShorterOneWhenNoMoreCame", {{"\x1bZq", 0}, {"", 30 * kMs}}, {k(KeyKind::Home)}},
        TimedCase{
            "BuiltInFormsStay", {{"\x1b[A\x1b[1;5D", 0}}, {k(KeyKind::Up), k(KeyKind::CtrlLeft)}}),
    [](const auto& param) { return param.param.name; });

TEST(KeyDecoder, DeadlineIsWhenAPendingEscResolves) {
  KeyDecoder decoder;
  // With nothing pending there is no deadline, so a caller has no timeout to wake up for.
  EXPECT_FALSE(decoder.deadline());
  decoder.feed("\x1b", 100 * kMs);
  // The Esc came at 100 ms and resolves 25 ms later, at 125 ms. An empty optional compares unequal
  // to a value, so this also checks that a deadline is set.
  EXPECT_EQ(decoder.deadline(), 125 * kMs);
  decoder.feed("[A", 110 * kMs);
  // The completed sequence leaves nothing pending, and the deadline goes with it.
  EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoder, CtrlZAsksForSuspendAndIsNoKey) {
  KeyDecoder decoder;
  // The literal is split because \x1ab would be taken as one hex escape.
  auto input = decoder.feed(
      "a\x1a"
      "b",
      0);
  EXPECT_TRUE(input.suspend);
  EXPECT_EQ(input.keys, (std::vector<Key>{characterKey('a'), characterKey('b')}));
  // The request belongs to the feed that contained Ctrl+Z and does not carry over, so one key
  // press asks for one suspend.
  EXPECT_FALSE(decoder.feed("c", 1).suspend);
}

}  // namespace
