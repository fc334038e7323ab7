// The composer: synthesized instruments from an instrument file and a text score become an XM
// module. The score's text (score.h), the instruments (instruments.h) and the chords (harmony.h)
// each have their own file; this one arranges the sections into patterns.
#pragma once

#include <string>

#include "text.h"
#include "xm.h"

namespace xmcompose {

// Reads the instrument file, synthesizes every instrument a score uses, arranges the score.
// `scorePath` names the score in messages; the score's `instruments` line is read relative to
// `baseDir`.
Module ComposeSong(const std::string& scoreText, const std::string& scorePath,
                   const std::string& baseDir);

// A module that plays each pitched instrument of the file in turn, A-3 then A-4, one pattern per
// instrument: the tuning check of the instruments.
Module TuningModule(const std::string& instrumentText, const std::string& instrumentPath);

}  // namespace xmcompose
