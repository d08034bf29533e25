// The drivers and pilots who come with the garage kinds: who they are, the models they
// wear and the role that picks their lines in the ride dialogue.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

enum class DriverRole : u8 { AirPilot = 0, StreetWheelman = 1, Chauffeur = 2, BoatCaptain = 3, HeavyDriver = 4 };

inline constexpr u8 kDriverRoleCount = 5;

struct DriverPersona {
    std::string_view name;
    std::string_view title;
    u64 model = 0;
    u64 alt_model = 0;
    DriverRole role = DriverRole::Chauffeur;
};

// In role order.
inline constexpr DriverPersona kDriverPersonas[kDriverRoleCount] = {
    {"Vega", "Ostrel Pilot", 0x4C7734F50820B5A9, 0x6CDD53B4F85A54FC, DriverRole::AirPilot},
    {"Rico", "Street Wheelman", 0xBA9458B2C1AD3E81, 0x2A46C0F1601B77E7, DriverRole::StreetWheelman},
    {"Marco", "Private Chauffeur", 0xAADE160E72B219A9, 0x72203D01DECD2655, DriverRole::Chauffeur},
    {"Morales", "Boat Captain", 0xB35EB2F9B8AC2DD7, 0x5206B59D2760907A, DriverRole::BoatCaptain},
    {"Carmen", "Heavy & Off-Road Driver", 0xB6B7E5184CB63070, 0x8B334A8E4B5B476B, DriverRole::HeavyDriver},
};

// The persona whose model or alternative model is `model`; none for anyone else.
constexpr const DriverPersona* persona_of_model(u64 model) {
    for (const DriverPersona& p : kDriverPersonas)
        if (p.model == model || p.alt_model == model)
            return &p;
    return nullptr;
}

} // namespace ormel
