// A page's rows as the player reads them, for tables of expected texts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vellmark/menus/menu_pages.h"
#include "vellmark/state/soldier.h"

// "label = value" for each row ("label" alone without a value).
inline std::vector<std::string> shown(const ormel::PagePlan& plan) {
    std::vector<std::string> out;
    for (const ormel::MenuItem& r : plan.rows)
        out.push_back(r.value.empty() ? r.label : r.label + " = " + r.value);
    return out;
}

inline std::vector<std::string> descriptions(const ormel::PagePlan& plan) {
    std::vector<std::string> out;
    for (const ormel::MenuItem& r : plan.rows)
        out.push_back(r.description);
    return out;
}

inline ormel::Soldier soldier(ormel::u32 id, std::string name, ormel::SoldierStatus status = {}) {
    ormel::Soldier s;
    s.id = id;
    s.name = std::move(name);
    s.status = status;
    return s;
}

namespace ormel {
inline void PrintTo(const RowAction& a, std::ostream* os) {
    *os << "{kind " << int(a.kind) << ", arg " << a.arg << (a.one ? ", one}" : "}");
}
} // namespace ormel
