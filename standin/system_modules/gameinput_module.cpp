/*
 * Builds an in-memory library image and lists it as loaded, image first because the entry records
 * its base and size; members die in reverse order, so it is delisted before it is unmapped.
 */
#include "standin/system_modules/gameinput_module.h"

namespace standin {

namespace {
ORMEL_MSABI int unrelated() { return 0; }
} // namespace

GameInputModule::GameInputModule(bool exports_create) {
    std::vector<PeExport> exports = {{"GameInputRedistUninstall", reinterpret_cast<const void*>(&unrelated), {}}};
    if (exports_create)
        exports.push_back({"GameInputCreate", GameInput::create_function(), {}});
    image_ = PeImage::build("GameInput.dll", exports);
    entry_ = std::make_unique<LoadedModule>(u"GameInput.dll", image_->base(), image_->size_of_image());
}

} // namespace standin
