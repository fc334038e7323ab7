// Typing a text: the player's name on the name-entry panel and the country on the options screen.
// Only the 62 letters and digits of EntryAlphabet are taken; each has a pixel width, and a text may
// not grow past its field's width or length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "persist/high_scores.h"
#include "platform/input.h"
#include "platform/sprite_engine.h"

namespace frothwick {

class TMainForm;
struct TEdit;

inline constexpr std::string_view EntryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";

// Pixel width of a character of EntryAlphabet (0 for any other character).
int GlyphWidth(char c);
// The width of a text: the sum of (glyph width + 2.5) over its characters.
double MeasureEntryText(std::string_view text);

// The blinking text caret.
class Palka : public TImageSprite {
 public:
  Palka(SpriteEngine& engine, TMainForm& form);
  FROTHWICK_SPRITE_CLASS(Palka)
  void FrameMove(int32_t moveCount) override;

 private:
  TMainForm& form_;
};

// Creates one caret where it belongs in the current scene.
void CreateCaret(TMainForm& form);
// The character a key types: letters give capitals, the digit keys of the main row and of the
// keypad give digits; a key that types no character gives '\0'.
char EntryCharOfKey(uint16_t key);
// Applies one key press to a text field (Edit1: the country, Edit2: the player name).
void TypeEntryKey(TMainForm& form, TEdit& field, uint16_t key, ShiftState shift);

// The name-entry panel and its send tick.
void GameEnterNameClick(TMainForm& form);
void GameSendResultClick(TMainForm& form);
// Draws the score and the typed name over the name-entry panel.
void DrawNameEntry(TMainForm& form);
// Inserts an entry at the place its score reaches (below the better and equal scores of places 1
// to 9); the entries from there down move one place lower and the old tenth drops off.
void PlaceHighScore(HighScoreTable& table, const TLocal_HighScores& entry);
// Stores the score at its place when a name is given and the score reaches the table.
void StoreHighScore(TMainForm& form);
// The score of place 10.
int32_t TenthScore(const TMainForm& form);

}  // namespace frothwick
