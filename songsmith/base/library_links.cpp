#include "songsmith/base/library_links.h"

#include <utility>

#include "songsmith/base/app_messages.h"
#include "songsmith/base/found_songs.h"
#include "songvault/import_types.h"

CLibraryRecordPayload::~CLibraryRecordPayload() {
    if (record_ != nullptr && free_ != nullptr) free_(record_);
}

TAppMessage MakeLibraryRecordMessage(std::uint32_t number, void* record, CLibraryRecordPayload::TFree free) {
    TAppMessage message{number, 0, 0, nullptr};
    message.payload = std::make_unique<CLibraryRecordPayload>(record, free);
    return message;
}

TLibraryPostHook MakeLibraryPostHook() {
    return [](void* target, std::uint32_t number, std::uintptr_t wParam, std::intptr_t lParam,
              void (*freePayload)(void*)) {
        void* record = wParam != 0 ? reinterpret_cast<void*>(wParam) : reinterpret_cast<void*>(lParam);
        const auto receiver = static_cast<TReceiverId>(reinterpret_cast<std::uintptr_t>(target));
        // Found songs gather for the page, which one message wakes; the
        // gathered records are freed when the page is gone.
        if (number == WM_IMPORT_FOUNDSONG) {
            if (AddFoundRecord(receiver, std::make_unique<CLibraryRecordPayload>(record, freePayload)) &&
                !PostAppMessage(receiver, TAppMessage{WM_IMPORT_FOUNDSONGS, 0, 0, nullptr}))
                DropFoundRecords(receiver);
            return true;
        }
        // Once the message exists it owns the record: a refused post frees
        // it here, and the library must not free it again.
        PostAppMessage(receiver, MakeLibraryRecordMessage(number, record, freePayload));
        return true;
    };
}
