// Every layout header of the stand-in game, and the short names its own files use
// for them: a header's tables are named by the header's name (`spawning::kData`).
#pragma once

#include "standin/game/layout/bank.h"
#include "standin/game/layout/commands.h"
#include "standin/game/layout/entities.h"
#include "standin/game/layout/image.h"
#include "standin/game/layout/imports.h"
#include "standin/game/layout/input.h"
#include "standin/game/layout/inventory.h"
#include "standin/game/layout/language.h"
#include "standin/game/layout/mod_commands.h"
#include "standin/game/layout/mod_tick.h"
#include "standin/game/layout/movies.h"
#include "standin/game/layout/pads.h"
#include "standin/game/layout/parachutes.h"
#include "standin/game/layout/phone_draw.h"
#include "standin/game/layout/spawning.h"
#include "standin/game/layout/speech.h"
#include "standin/game/layout/tasks.h"
#include "standin/game/layout/text.h"
#include "standin/game/layout/world.h"

namespace standin {

namespace bank = layout::bank;
namespace commands = layout::commands;
namespace entities = layout::entities;
namespace input = layout::input;
namespace inventory = layout::inventory;
namespace language = layout::language;
namespace mod_commands = layout::mod_commands;
namespace mod_tick = layout::mod_tick;
namespace movies = layout::movies;
namespace pads = layout::pads;
namespace parachutes = layout::parachutes;
namespace phone_draw = layout::phone_draw;
namespace spawning = layout::spawning;
namespace speech = layout::speech;
namespace tasks = layout::tasks;
namespace text = layout::text;
namespace world = layout::world;

} // namespace standin
