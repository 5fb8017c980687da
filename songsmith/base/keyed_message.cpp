/*
 * Formats a keyed text with its arguments and shows it in a box tagged with the key. The box goes
 * straight to the UI services, so GetLastDontAskAgain is not updated.
 */
#include "songsmith/base/keyed_message.h"

#include <string>

#include "songsmith/base/message_boxes.h"
#include "songsmith/base/ui_services.h"

std::int32_t ShowKeyedMessage(void* owner, const char* key, std::initializer_list<CTextArg> args,
                              std::uint32_t flags, const char* caption) {
    const std::string text = FormatKeyedText(key, args);
    return GetUiServices()
        .ShowMessage(owner, MakeMessageRequest(key, text.c_str(), flags, caption))
        .id;
}
