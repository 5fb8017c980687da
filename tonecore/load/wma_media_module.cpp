/*
 * Loads the media module and keeps it only when it exports every entry point the engine binds and
 * its codec list reports at least one format. The decoding side's handle lives in one
 * function-local static: LoadLibraryWMADecoder fills it on first need, and FreeWMADecoderModule
 * clears it so a later load starts over.
 */
#include "tonecore/load/wma_media_module.h"

#include <cstdint>

#include "filekit/media_support.h"
#include "mediacore/mediacore_exports.h"
#include "platform/dynamic_module.h"
#include "platform/last_error.h"
#include "tonecore/engine/conversion_errors.h"

namespace {

constexpr const char* kMediaModuleName = "mediacore.dll";

// The decoding side's handle, kept until FreeWMADecoderModule.
void*& DecoderModule() {
    static void* module = nullptr;
    return module;
}

bool MediaModuleOffersWMA(void* module) {
    for (const char* name : {"Marovelle_WMCreateReader", "Marovelle_WMCreateWriter", "Marovelle_WMCreateEditor",
                             "Marovelle_GenerateProfile", "Marovelle_ReleaseProfile"}) {
        if (GetModuleSymbol(module, name) == nullptr) return false;
    }
    const auto codecList = reinterpret_cast<PFN_GenerateCodecList>(GetModuleSymbol(module, "Marovelle_GenerateCodecList"));
    std::uint32_t count = 0;
    // The codec list is called with a null buffer only to learn its count; a negative result or a
    // count of 0 rejects the module.
    return codecList != nullptr && codecList(nullptr, &count) >= 0 && count > 0;
}

}  // namespace

void* LoadCheckedMediaModule() {
    if (MV_SupportsWMA() != 1) return nullptr;
    void* module = LoadModule(kMediaModuleName);
    if (module == nullptr) return nullptr;
    if (MediaModuleOffersWMA(module)) return module;
    // A module that fails the check is released here, and the caller gets null with the
    // no-converter error.
    FreeModule(module);
    SetLastError(TONECORE_ERR_NO_CONVERTER);
    return nullptr;
}

void* LoadLibraryWMADecoder() {
    // A module already kept is the one to use: loading it again would only
    // take a second reference that nobody releases.
    void*& module = DecoderModule();
    if (module == nullptr) module = LoadCheckedMediaModule();
    return module;
}

int FreeWMADecoderModule() {
    void*& module = DecoderModule();
    const int released = FreeModule(module);
    // Cleared whatever FreeModule answered, so the next LoadLibraryWMADecoder loads afresh.
    module = nullptr;
    return released;
}
