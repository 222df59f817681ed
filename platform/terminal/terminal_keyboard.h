// The keyboard side of the terminal: sleeps on the terminal and the signal
// self-pipe, feeds what the terminal sends through the key decoder (with
// the lone Esc's timeout) and queues the keys and the answers it decodes.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/pending_keys.h"
#include "platform/terminal/start_questions.h"
#include "platform/terminal/terminal_device.h"

namespace platform::terminal {

class TerminalKeyboard {
 public:
  TerminalKeyboard(TerminalDevice& device, JobControl& jobs, Clock& clock,
                   std::vector<KeyString> terminalKeys)
      : device_(device), jobs_(jobs), clock_(clock), decoder_(std::move(terminalKeys)) {}

  // Sleeps until input, a signal, a pending Esc resolving or the deadline,
  // then takes in what came. Ctrl+Z stops the program here.
  void pump(std::optional<Nanos> deadline);

  // What came in and the game has not taken yet.
  PendingKeys& keys() { return keys_; }

  // The start-up questions ask for the cursor's position: see KeyDecoder.
  void expectCursorPosition() { decoder_.expectCursorPosition(); }
  void expectCursorColour() { decoder_.expectCursorColour(); }
  const StartAnswers& answers() const { return answers_; }

 private:
  void readInput(short revents);
  void take(DecodedInput input);

  TerminalDevice& device_;
  JobControl& jobs_;
  Clock& clock_;
  KeyDecoder decoder_;
  PendingKeys keys_;
  StartAnswers answers_;
};

}  // namespace platform::terminal
