// The link to the game's web site and score server: sending a confirmed high score, opening the
// home page and the online table in the player's browser, and the "play.url" shortcut that opens
// when the program ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frothwick {

class TMainForm;

enum class WebPage { Home, OnlineScores };

// Request paths on the score server (after its base address).
inline constexpr std::string_view kVersionRequestPath = "/cgi/version.pl?version&prg=Frothwick";
inline constexpr std::string_view kScoreSubmissionPath = "/cgi/version.pl?hs&prg=Frothwick&inf=";
inline constexpr std::string_view kOnlineTablePath = "/cgi/version.pl?prg=Frothwick&show&type=0";
inline constexpr std::string_view kCantConnect = "Can't connect to server!";

// A version reply counts only when its first two characters are "OK" exactly.
bool IsVersionReplyOk(std::string_view reply);
// The fifth "|"-separated field of the reply when a "|" follows it, else empty.
std::string TokenOfReply(std::string_view reply);
// The score report before encoding, padded with "0" to a multiple of 5 characters.
std::string ScoreRequestPayload(std::string_view name, int32_t score, char key,
                                std::string_view token, std::string_view country);

// The address a page of the site has with the form's settings.
std::string WebPageAddress(const TMainForm& form, WebPage page);
// Opens a page of the site in the player's browser.
void GoWeb(TMainForm& form, WebPage page);
// Sends the stored score: the version request, then the encoded report. Blocks until both are
// done or have given up; tells the player only when the server cannot be reached.
void SubmitScore(TMainForm& form);

// The address of an internet shortcut file: the URL= line of its [InternetShortcut] section, when
// it is an http:// or https:// address. Otherwise nothing, and `why` says what is wrong.
std::optional<std::string> ReadShortcutAddress(const std::string& path, std::string& why);
// At the end of the program: opens the address of "play.url" when the file is there.
void OpenExitLink(TMainForm& form);

}  // namespace frothwick
