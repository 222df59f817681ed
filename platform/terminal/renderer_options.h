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
                                std::optional<ColourMode> colours, const StartAnswers& answers,
                                int columns);

// Whether the cursor's colour is asked for at start: where the game would
// set it but the terminal cannot put its own back by itself (no OSC 112,
// as urxvt's entry says), its answer being what is put back at the end.
bool asksCursorColour(const std::optional<TerminfoEntry>& terminfo);

// Whether the locale's character set, as the environment names it, is UTF-8.
bool utf8Locale();

}  // namespace platform::terminal
