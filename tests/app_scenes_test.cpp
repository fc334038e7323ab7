// Leaving a scene: every scene frees its sprites at once; the game, the options, the high scores
// and the game-over screen each also reset their own flags or save the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "test_form.h"

namespace frothwick {
namespace {

using frothwick::testing::TestForm;

TEST(SceneSwitchTest, EachSceneLeavesWhatItShould) {
  struct Case {
    int scene;
    bool resetsPlayFlags;  // GameOver, GameEnterName, GameSendResult
    bool endsTyping;
    bool saves;
    bool backFromGame;
    bool stopsEffects;
  };
  const Case cases[] = {
      {1, false, false, false, false, false}, {2, false, false, false, false, false},
      {3, true, true, false, true, true},     {4, false, false, false, false, false},
      {5, false, true, true, false, false},   {6, false, false, true, false, false},
      {8, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    TestForm t;
    t.Start();
    t.form->FormKeyDown(vk::Escape, {});
    t.form->SwitchScene(static_cast<uint8_t>(c.scene));
    t.Frames(2);
    ASSERT_GT(t.form->SpriteEngine.Count(), 0) << c.scene;
    TMainForm& f = *t.form;
    f.Game.GameOver = 1;
    f.Flags.GameEnterName = f.Flags.GamegoEdit = f.Flags.GameSendResult = true;
    f.BackFromGame = false;
    std::filesystem::remove(t.services->configPath);
    t.waves.stopped.clear();
    f.SwitchScene(4);
    const std::string what = "leaving scene " + std::to_string(c.scene);
    EXPECT_EQ(f.SpriteEngine.Count(), 4) << what;  // nothing left but the help screen
    EXPECT_EQ(f.Game.GameOver, c.resetsPlayFlags ? 0 : 1) << what;
    EXPECT_EQ(f.Flags.GameEnterName, !c.resetsPlayFlags) << what;
    EXPECT_EQ(f.Flags.GameSendResult, !c.resetsPlayFlags) << what;
    EXPECT_EQ(f.Flags.GamegoEdit, !c.endsTyping) << what;
    EXPECT_EQ(std::filesystem::exists(t.services->configPath), c.saves) << what;
    EXPECT_EQ(f.BackFromGame, c.backFromGame) << what;
    const bool stoppedAll =
        std::find(t.waves.stopped.begin(), t.waves.stopped.end(), "all") != t.waves.stopped.end();
    EXPECT_EQ(stoppedAll, c.stopsEffects) << what;
  }
}

}  // namespace
}  // namespace frothwick
