// The link to the publisher's web site and score server.
#pragma once

namespace frothwick {

class TMainForm;

enum class WebPage { Home, OnlineScores };

// Opens a page of the publisher's site in the player's browser.
void GoWeb(TMainForm& form, WebPage page);
// Sends the stored score to the score server.
void SubmitScore(TMainForm& form);
// At the end of the program: opens the shortcut "play.url" when it exists.
void OpenExitLink(TMainForm& form);

}  // namespace frothwick
