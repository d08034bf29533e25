// What the menu pages share with the phone app and the test script: the Debug page's
// actions, the Settings page's changes and the controls help line.
#pragma once

#include "vellmark/menus/debug_actions.h"
#include "vellmark/menus/settings_page.h"
