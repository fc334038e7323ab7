// The game's part of `dump`: counters, phases, aiming, the bar and the game's own sprites.
#include <string>

#include "game/bar.h"
#include "game/barman.h"
#include "game/bonus.h"
#include "game/bottle.h"
#include "game/portion.h"
#include "script_driver.h"

namespace frothwick {

namespace {

// One array per queue, in queue order. Each client node gives its Kind and its DrinkCode under
// "Drink".
nlohmann::json Queues(const GameState& game) {
  nlohmann::json rows = nlohmann::json::array();
  for (const ClientQueue& queue : game.Queues) {
    nlohmann::json row = nlohmann::json::array();
    for (int j = 0; j < queue.Size(); ++j)
      row.push_back({{"Kind", queue.Node(j).Kind}, {"Drink", queue.Node(j).DrinkCode}});
    rows.push_back(row);
  }
  return rows;
}

// Image is the picture's name, or an empty string when the sprite has none.
nlohmann::json Barman(const TPlayerSprite& p) {
  return {{"X", p.X},
          {"Y", p.Y},
          {"Z", p.Z()},
          {"Colour", p.Colour},
          {"AnimFrame", p.AnimFrame},
          {"Image", p.Image != nullptr ? p.Image->name : ""},
          {"FramePos", p.FramePos},
          {"FrameSpeed", p.FrameSpeed},
          {"FrameLoop", p.FrameLoop},
          {"Dead", p.Dead()}};
}

nlohmann::json Portion(const TCup& c) {
  return {{"X", c.X},
          {"Y", c.Y},
          {"Colour", c.Colour},
          {"TargetSlot", c.TargetSlot},
          {"RowShift", c.RowShift},
          {"Forward", c.Forward},
          {"Delivered", c.Delivered},
          {"Falling", c.Falling},
          {"FallDistance", c.FallDistance},
          {"FramePos", c.FramePos},
          {"Dead", c.Dead()}};
}

// Adds the game's fields to the shared dump object: counters from the form, then the phase and
// aiming values from GameState.
const DumpRegistrar kGameDump([](ScriptDriver& driver, nlohmann::json& dump) {
  const TMainForm& form = driver.Form();
  const GameState& game = form.Game;
  dump["Level"] = form.Level;
  dump["Score"] = form.Score;
  dump["Lives"] = form.Lives;
  dump["Served"] = form.Served;
  dump["LevelGoal"] = game.LevelGoal;
  dump["ArrivalRate"] = game.ArrivalRate;
  dump["BonusChance"] = game.BonusChance;
  dump["BonusRequest"] = game.BonusRequest;
  dump["LevelIntro"] = game.LevelIntro;
  dump["LevelCompleted"] = game.LevelCompleted;
  dump["LifeLost"] = game.LifeLost;
  dump["Fight"] = game.Fight;
  dump["GameOver"] = game.GameOver;
  dump["Paused"] = game.Paused;
  dump["Range"] = game.Range;
  dump["BarmanCounter"] = game.BarmanCounter;
  dump["ThrowRequest"] = game.ThrowRequest;
  dump["ThrowRange"] = game.ThrowRange;
  dump["ThrowCounter"] = game.ThrowCounter;
  dump["Throwing"] = game.Throwing;
  dump["CatchPending"] = game.CatchPending;
  dump["CaughtColour"] = game.CaughtColour;
  dump["Queues"] = Queues(game);
  dump["QueueLength"] = game.QueueLength;
  dump["Slots"] = game.Slots;

  nlohmann::json barmen = nlohmann::json::array();
  nlohmann::json portions = nlohmann::json::array();
  nlohmann::json bonuses = nlohmann::json::array();
  nlohmann::json marker = nullptr;
  nlohmann::json bottle = nullptr;
  const SpriteEngine& engine = form.SpriteEngine;
  // Sorts sprites in one pass by the first cast that succeeds, in this order. Barmen, portions and
  // bonuses collect every match, while the marker and bottle keep only the last one found and stay
  // null when there is none.
  for (int i = 0; i < engine.Count(); ++i) {
    const TSprite* s = engine.Items(i);
    if (const auto* p = dynamic_cast<const TPlayerSprite*>(s)) {
      barmen.push_back(Barman(*p));
    } else if (const auto* c = dynamic_cast<const TCup*>(s)) {
      portions.push_back(Portion(*c));
    } else if (const auto* b = dynamic_cast<const TBonus*>(s)) {
      bonuses.push_back(
          {{"Class", std::string(b->ClassName())}, {"X", b->X}, {"Y", b->Y}, {"Dead", b->Dead()}});
    } else if (const auto* m = dynamic_cast<const Pricel_prosto*>(s)) {
      marker = {{"X", m->X}, {"Y", m->Y}, {"Dead", m->Dead()}};
    } else if (const auto* g = dynamic_cast<const TBottle*>(s)) {
      bottle = {{"Fill", g->Fill}};
    }
  }
  // The barman of this life (a beaten one may still wait for the sweep).
  dump["Barman"] = barmen.empty() ? nlohmann::json(nullptr) : barmen.back();
  // The count includes barmen that are already dead, so it can exceed one.
  dump["Barmen"] = barmen.size();
  dump["Portions"] = portions;
  dump["Bonuses"] = bonuses;
  dump["Marker"] = marker;
  dump["Bottle"] = bottle;
});

}  // namespace

}  // namespace frothwick
