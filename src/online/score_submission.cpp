#include "online/score_submission.h"

#include "app/main_form.h"

namespace frothwick {

// The browser and score-server link is not part of this build yet: both calls leave the game as it
// is, so the menus that offer them stay usable.
void GoWeb(TMainForm& form, WebPage page) {
  (void)form;
  (void)page;
}

void SubmitScore(TMainForm& form) {
  (void)form;
}

void OpenExitLink(TMainForm& form) {
  (void)form;
}

}  // namespace frothwick
