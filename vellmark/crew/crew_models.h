// The fixed lists the mod takes crew names and crew ped models from, the models never
// recruited, and the sex of the models the mod knows without asking the game.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

inline constexpr std::string_view kMaleFirstNames[16] = {"Dante", "Rico",   "Kilo", "Mako", "Toro", "Rook",
                                                         "Blade", "Bane",   "Knox", "Cruz", "Fury", "Raze",
                                                         "Marco", "Hector", "Vito", "Dex"};
inline constexpr std::string_view kFemaleFirstNames[16] = {"Elena", "Sofia", "Camila", "Valentina", "Carmen", "Maya",
                                                           "Zara",  "Mina",  "Vera",   "Nyx",       "Sable",  "Jinx",
                                                           "Sloan", "Luna",  "Rosa",   "Kira"};
inline constexpr std::string_view kManagerSurnames[8] = {"Vance",   "Marlowe", "Delgado",    "Sterling",
                                                         "Serrano", "Duval",   "Castellano", "Mercer"};

// Entries 6 and 9 are female, the rest male.
inline constexpr u64 kCrewModels[10] = {
    0xf469f100a0c99134, 0x724abb11bf7f968f, 0xb71ca950f8eadfe5, 0xcfeb96b30b150631, 0xc6781efa67d2dae7,
    0x99aab817c549b47e, 0x3bb7cae8b80323bc, 0xdb2b16ea614df668, 0xa7612a347c55134d, 0xbd770653856867a6,
};

// Never recruited and never used for crew peds.
inline constexpr u64 kRefusedModels[18] = {
    0x38f72c4759165f35, 0xa818def90575e389, 0x1790f600f07b321b, 0xdfd6736eae43be37, 0x1bea588acacf75ad,
    0xce2c08b13d84309f, 0xe30935864a8fdb5a, 0x7836282484c64b0b, 0xee7356b24682fb94, 0x7c1609848ca49d85,
    0x12cd96ff8452592a, 0x3fdca8bfd9f800ae, 0xa5624d7f943bf2d0, 0x9b6f23983acbef8a, 0x578e3969c3f1bc3a,
    0x397adc12ac14eee3, 0x0f020235cf8c75c3, 0x15f5fcd02a72293b,
};

// The two playable characters.
inline constexpr u64 kBossModelFemale = 0x6b13b6b43f959856;
inline constexpr u64 kBossModelMale = 0xfbf1dae41545b75d;

bool is_refused_model(u64 model);
bool is_boss_model(u64 model);

namespace model_sex {
inline constexpr u8 kMale = 0;
inline constexpr u8 kFemale = 1;
inline constexpr u8 kUnknown = 2;
} // namespace model_sex

// The sex of the playable characters and the crew models; none for a model only the
// game's model data can tell.
std::optional<u8> known_model_sex(u64 model);

} // namespace ormel
