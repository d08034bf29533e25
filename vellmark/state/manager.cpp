/*
 * Translates manager roles to store codes and back through two tables that must stay inverse: role
 * 3 is stored as 5, and 5 reads back as 3.
 */
#include "vellmark/state/manager.h"

namespace ormel {

namespace {
constexpr u8 kCodeOfRole[6] = {0, 1, 2, 5, 3, 4};
constexpr u8 kRoleOfCode[6] = {0, 1, 2, 4, 5, 3};
} // namespace

u8 manager_role_store_code(u8 role) { return role < 6 ? kCodeOfRole[role] : 0; }

std::optional<u8> manager_role_from_store_code(i64 code) {
    if (code < 0 || code > 5)
        return std::nullopt;
    return kRoleOfCode[code];
}

} // namespace ormel
