// The stand-in GameInput as a loaded library (native builds): "GameInput.dll" in
// the loaded-module list, exporting GameInputCreate (or, for tests of a broken
// library, only something else).
#pragma once

#include <memory>

#include "ormel-rt/base.h"

#include "standin/system_modules/gameinput.h"
#include "standin/system_modules/loaded_module.h"
#include "standin/system_modules/pe_image.h"

namespace standin {

class GameInputModule {
public:
    explicit GameInputModule(bool exports_create = true);

    GameInput& gameinput() { return gameinput_; }

private:
    GameInput gameinput_;
    std::unique_ptr<PeImage> image_;
    std::unique_ptr<LoadedModule> entry_;
};

} // namespace standin
