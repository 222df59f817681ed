// How the renderer draws on this terminal (cursor shapes, exact colours,
// the ASCII stand-ins, the modes it sets while the game holds it), from the
// terminal's answers, its terminfo entry, the environment and the command line.
#pragma once

#include <optional>

#include "platform/terminal/colour_mode.h"
#include "platform/terminal/start_questions.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/vt_renderer.h"

namespace platform::terminal {

// colours: as chosen on the command line; none, as the terminal says it can
// show. columns: the terminal's width (0: unknown).
RendererOptions rendererOptions(const std::optional<TerminfoEntry>& terminfo,
                                std::optional<common::ColourMode> colours,
                                const StartAnswers& answers, int columns);

// The colours asked for at start: the cursor's wherever the game sets it,
// its answer being what is put back at the end (OSC 112 puts it back only
// where no answer comes); the default text colour's where the game sets
// that too (mlterm), likewise.
ColourQuestions coloursToAsk(const std::optional<TerminfoEntry>& terminfo);

// Whether the locale's character set, as the environment names it, is UTF-8.
bool utf8Locale();

}  // namespace platform::terminal
