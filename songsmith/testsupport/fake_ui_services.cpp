#include "songsmith/testsupport/fake_ui_services.h"

#include <gtest/gtest.h>

#include <utility>

namespace testsupport {

namespace {
// Null becomes empty, so a recorded call never holds text from a null pointer.
std::string Text(const char* text) { return text != nullptr ? text : ""; }
}  // namespace

CFakeUiServices::CFakeUiServices() { previous_ = SetUiServices(this); }

CFakeUiServices::~CFakeUiServices() {
    SetUiServices(previous_);
    // Entries still queued at destruction were never asked for. Each one adds a non-fatal failure,
    // so all of them are reported.
    for (const TScripted& left : script_) {
        ADD_FAILURE() << "scripted " << left.kind << " \"" << left.key << "\" was never asked";
    }
}

void CFakeUiServices::ExpectMessage(std::string key, std::int32_t id, bool dontAskAgain) {
    std::lock_guard guard(lock_);
    // The fields are, in order, the kind, the key, the box's answer, the chooser paths, and the
    // action to run while the box is up.
    script_.push_back({"message", std::move(key), {id, dontAskAgain}, {}, {}});
}

void CFakeUiServices::ExpectMessageWhile(std::string key, std::int32_t id, std::function<void()> meanwhile,
                                         bool dontAskAgain) {
    std::lock_guard guard(lock_);
    script_.push_back({"message", std::move(key), {id, dontAskAgain}, {}, std::move(meanwhile)});
}

void CFakeUiServices::ExpectFile(bool open, std::string title, std::vector<std::string> paths) {
    std::lock_guard guard(lock_);
    script_.push_back({open ? "open file" : "save file", std::move(title), {}, std::move(paths), {}});
}

void CFakeUiServices::ExpectFolder(std::string titleKey, std::string folder) {
    std::lock_guard guard(lock_);
    // The folder answer is stored as the only entry of the path list.
    script_.push_back({"folder", std::move(titleKey), {}, {std::move(folder)}, {}});
}

std::vector<TUiCall> CFakeUiServices::Calls() const {
    std::lock_guard guard(lock_);
    return calls_;
}

std::vector<std::string> CFakeUiServices::MessageKeys() const {
    std::vector<std::string> keys;
    // Calls returns a copy taken under the lock, so the filtering runs on a snapshot.
    for (const TUiCall& call : Calls()) {
        if (call.kind == "message") keys.push_back(call.key);
    }
    return keys;
}

std::vector<std::string> CFakeUiServices::OpenedUrls() const {
    std::vector<std::string> urls;
    for (const TUiCall& call : Calls()) {
        if (call.kind == "url") urls.push_back(call.text);
    }
    return urls;
}

// The call is recorded before matching, so a rejected call still shows in Calls. Only the front
// script entry can answer. On a mismatch nothing is popped, so the expected entry stays for a
// later call or for the destructor's report.
std::optional<CFakeUiServices::TScripted> CFakeUiServices::Ask(TUiCall call) {
    std::lock_guard guard(lock_);
    calls_.push_back(call);
    if (script_.empty() || script_.front().kind != call.kind || script_.front().key != call.key) {
        ADD_FAILURE() << "unexpected " << call.kind << " \"" << call.key << "\""
                      << (script_.empty() ? std::string(" (nothing more scripted)")
                                          : " (scripted next: " + script_.front().kind + " \"" +
                                                script_.front().key + "\")");
        return std::nullopt;
    }
    TScripted answer = std::move(script_.front());
    script_.pop_front();
    return answer;
}

void CFakeUiServices::Record(TUiCall call) {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
}

TMessageAnswer CFakeUiServices::ShowMessage(void* /*owner*/, const TMessageRequest& request) {
    // The key is request.key, or the box text when the key is empty, so a box without a key is
    // matched by its text.
    TUiCall call{"message", request.key.empty() ? request.text : request.key, request.text,
                 request.caption, request.flags, 0};
    const std::optional<TScripted> answer = Ask(std::move(call));
    // Outside the lock: what happens meanwhile may show boxes of its own.
    if (answer && answer->meanwhile) answer->meanwhile();
    // A mismatch answers with a default TMessageAnswer.
    return answer ? answer->message : TMessageAnswer{};
}

std::vector<std::string> CFakeUiServices::ChooseFile(void* /*owner*/, const TFileChooserRequest& request) {
    const std::optional<TScripted> answer =
        Ask({request.open ? "open file" : "save file", request.title, request.initialFolder, {}, 0, 0});
    return answer ? answer->paths : std::vector<std::string>{};
}

std::string CFakeUiServices::ChooseFolder(void* /*owner*/, const char* titleKey, const char* startFolder) {
    const std::optional<TScripted> answer = Ask({"folder", Text(titleKey), Text(startFolder), {}, 0, 0});
    // A mismatch or an empty answer list returns an empty string.
    return answer && !answer->paths.empty() ? answer->paths.front() : std::string();
}

bool CFakeUiServices::OpenUrl(const char* url) {
    Record({"url", {}, Text(url), {}, 0, 0});
    // Reports success for every address.
    return true;
}

bool CFakeUiServices::OpenFolder(const char* path) {
    Record({"open folder", {}, Text(path), {}, 0, 0});
    return true;
}

void CFakeUiServices::ShowHelpContents() { Record({"help contents", {}, {}, {}, 0, 0}); }

void CFakeUiServices::ShowHelpContext(std::int32_t context) {
    Record({"help context", {}, {}, {}, 0, context});
}

void CFakeUiServices::ShowHelpPopup(std::int32_t topic, void* /*control*/) {
    Record({"help popup", {}, {}, {}, 0, topic});
}

void CFakeUiServices::StartMixerProgram() { Record({"mixer", {}, {}, {}, 0, 0}); }

void CFakeUiServices::AddRecentDocument(const char* path) {
    Record({"recent document", {}, Text(path), {}, 0, 0});
}

}  // namespace testsupport
