// The help pages, the options screen and the high-score table.
#pragma once

namespace frothwick {

class TMainForm;

void HelpEnter(TMainForm& form);
void HelpFrame(TMainForm& form);
void OptionsEnter(TMainForm& form);
void OptionsFrame(TMainForm& form);
void HighScoresEnter(TMainForm& form);
void HighScoresFrame(TMainForm& form);
// Opens or closes the question that resets the high-score table.
void GameClearHighScoreClick(TMainForm& form);

}  // namespace frothwick
