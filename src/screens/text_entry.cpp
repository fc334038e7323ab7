#include "screens/text_entry.h"

#include "app/main_form.h"
#include "menus/menu_items.h"
#include "online/score_submission.h"

namespace frothwick {

namespace {

// Widths of A..Z (also a..z), then 1..9 and 0.
constexpr int kLetterWidths[26] = {30, 28, 23, 28, 24, 23, 25, 28, 14, 26, 29, 25, 42,
                                   36, 27, 28, 26, 29, 27, 27, 30, 27, 45, 29, 28, 26};
constexpr int kDigitWidths[10] = {18, 37, 40, 40, 38, 39, 38, 40, 38, 38};  // '1'..'9', '0'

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
  if (key > 0xFF) return;
  const char c = static_cast<char>(key);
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

void StoreHighScore(TMainForm& form) {
  if (form.PlayerName.empty() || form.Score < TenthScore(form)) return;
  int place = 10;
  for (int k = 1; k <= 9; ++k)
    if (form.HighScores[static_cast<size_t>(k - 1)].Score <= form.Score) --place;
  form.HighScores[static_cast<size_t>(place - 1)] = TLocal_HighScores{form.PlayerName, form.Score};
  if (form.Flags.GameSendResult) SubmitScore(form);
  form.SwitchScene(6);
}

}  // namespace frothwick
