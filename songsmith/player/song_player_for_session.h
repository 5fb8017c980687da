#pragma once
// The song player answering the session list's questions (session_player.h).

#include "songsmith/session/session_player.h"

class CSongPlayer;

// The program's one player as the session list sees it.
class CSongPlayerForSession final : public ISessionPlayer {
public:
    explicit CSongPlayerForSession(CSongPlayer& player) : player_(player) {}
    bool IsPlayingFile(const char* path) override;
    std::uint16_t CurrentSoundId() override;
    bool SongPathById(std::uint32_t soundId, std::string& path) override;
    void SetSoundSerial(std::uint32_t soundId, int serial) override;
    void RefreshGain() override;

private:
    CSongPlayer& player_;
};
