#include "screens/text_entry.h"

#include "app/main_form.h"
#include "menus/menu_items.h"
#include "online/score_submission.h"
#include "persist/config_file.h"

namespace frothwick {

namespace {

// Widths of A..Z (also a..z), then 1..9 and 0.
constexpr int kLetterWidths[26] = {30, 28, 23, 28, 24, 23, 25, 28, 14, 26, 29, 25, 42,
                                   36, 27, 28, 26, 29, 27, 27, 30, 27, 45, 29, 28, 26};
constexpr int kDigitWidths[10] = {18, 37, 40, 40, 38, 39, 38, 40, 38, 38};  // '1'..'9', '0'

// Key codes of the numeric keypad's 0 (its digits follow in order) and of F12, the last of the
// keypad and function keys whose codes lie among the lower-case letters.
constexpr uint16_t kKeypad0 = 96;
constexpr uint16_t kLastFunctionKey = 123;

struct FieldLimits {
  int pixels;
  size_t chars;
};

}  // namespace

int GlyphWidth(char c) {
  if (c >= 'A' && c <= 'Z') return kLetterWidths[c - 'A'];
  if (c >= 'a' && c <= 'z') return kLetterWidths[c - 'a'];
  if (c >= '1' && c <= '9') return kDigitWidths[c - '1'];
  if (c == '0') return kDigitWidths[9];
  return 0;
}

double MeasureEntryText(std::string_view text) {
  double width = 0;
  for (char c : text) width += GlyphWidth(c) + 2.5;
  return width;
}

char EntryCharOfKey(uint16_t key) {
  if (key >= kKeypad0 && key <= kKeypad0 + 9) return static_cast<char>('0' + (key - kKeypad0));
  // The keypad's operators and decimal point, and the function keys: no character.
  if (key > kKeypad0 + 9 && key <= kLastFunctionKey) return '\0';
  if (key > 0xFF) return '\0';
  return static_cast<char>(key);
}

Palka::Palka(SpriteEngine& engine, TMainForm& form) : TImageSprite(engine), form_(form) {
  SetImage(form.ImageList.Lookup("palka"));
  SetZ(806);
  if (form.Scene == 5) {
    X = 100;
    Y = 400;
  } else {
    X = 400 + 14.0 * static_cast<double>(form.Edit2.Text.size());
    Y = 380;
  }
}

void Palka::FrameMove(int32_t moveCount) {
  TImageSprite::FrameMove(moveCount);
  if (form_.Scene == 8) {
    X = 400 + form_.EditTextWidth / 2;
    Y = 380;
  } else if (form_.Scene == 5) {
    X = 400 + form_.EditTextWidth;
    Y = 400;
  }
}

void CreateCaret(TMainForm& form) {
  form.SpriteEngine.Add<Palka>(form);
}

void TypeEntryKey(TMainForm& form, TEdit& field, uint16_t key, ShiftState shift) {
  (void)shift;
  if (!form.Flags.GamegoEdit) return;
  const FieldLimits limits = (&field == &form.Edit1) ? FieldLimits{375, 12} : FieldLimits{360, 10};
  if (key == vk::Back && !field.Text.empty()) field.Text.pop_back();
  const char c = EntryCharOfKey(key);
  const int w = GlyphWidth(c);
  if (static_cast<int>(form.EditTextWidth) + w <= limits.pixels &&
      field.Text.size() < limits.chars && EntryAlphabet.find(c) != std::string_view::npos)
    field.Text += c;
}

void GameEnterNameClick(TMainForm& form) {
  form.Flags.GameEnterName = !form.Flags.GameEnterName;
  if (!form.Flags.GameEnterName) return;
  form.SpriteEngine.Add<TEnter_Name>(form);
  form.Flags.GamegoEdit = form.Edit2.Text.empty();
}

void GameSendResultClick(TMainForm& form) {
  form.Flags.GameSendResult = !form.Flags.GameSendResult;
  form.SpriteEngine.KillAll<TEnter_Name_Send>();
  if (form.Flags.GameSendResult) form.SpriteEngine.Add<TEnter_Name_Send>(form);
}

void DrawNameEntry(TMainForm& form) {
  form.PlayerName = form.Edit2.Text;
  const std::string score = std::to_string(form.Score);
  form.TextOut(400 - 12 * static_cast<int>(score.size()), 195, score, 30);
  form.TextOut(400 - 15 * static_cast<int>(form.PlayerName.size()), 327, form.PlayerName, 30);
}

int32_t TenthScore(const TMainForm& form) {
  return form.HighScores[9].Score;
}

void PlaceHighScore(HighScoreTable& table, const TLocal_HighScores& entry) {
  size_t place = 9;  // 0-based: the tenth place
  for (size_t k = 0; k < 9; ++k)
    if (table[k].Score <= entry.Score) --place;
  // The entries from that place down move one place lower; the old tenth drops off.
  for (size_t k = 9; k > place; --k) table[k] = std::move(table[k - 1]);
  table[place] = entry;
}

void StoreHighScore(TMainForm& form) {
  // The box as it is now: letters typed in this frame count too.
  form.PlayerName = form.Edit2.Text;
  if (form.PlayerName.empty() || form.Score < TenthScore(form)) return;
  PlaceHighScore(form.HighScores, TLocal_HighScores{form.PlayerName, form.Score});
  // On disk at once: a logout or a crash before the table is left keeps the new entry.
  SaveConfig(form);
  if (form.Flags.GameSendResult) SubmitScore(form);
  form.SwitchScene(6);
}

}  // namespace frothwick
