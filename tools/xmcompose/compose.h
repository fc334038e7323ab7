// The composer: synthesized instruments from an instrument file and a text score become an XM
// module.
#pragma once

#include <stdexcept>
#include <string>

#include "xm.h"

namespace xmcompose {

class ScoreError : public std::runtime_error {
 public:
  explicit ScoreError(const std::string& what) : std::runtime_error(what) {}
};

// Reads the instrument file, synthesizes every instrument a score uses, arranges the score.
// `scorePath` names the score in messages; the score's `instruments` line is read relative to
// `baseDir`.
Module ComposeSong(const std::string& scoreText, const std::string& scorePath,
                   const std::string& baseDir);

// A module that plays each pitched instrument of the file in turn, A-3 then A-4, one pattern per
// instrument: the tuning check of the instruments.
Module TuningModule(const std::string& instrumentText, const std::string& instrumentPath);

}  // namespace xmcompose
