// Display forms of weapon and model hashes in log lines.
#pragma once

#include <string>

#include "ormel-rt/base.h"

namespace ormel {

// "weapon 0x" and eight lower-case hexadecimal digits.
std::string weapon_hash_display(u32 hash);
// "model 0x" and sixteen lower-case hexadecimal digits.
std::string model_hash_display(u64 hash);

} // namespace ormel
