#pragma once
// CCdPlayback: a CD page's playing of its disc's tracks, without widgets.
// The page's rows play through the CD audio device of its drive; the song
// player knows the page through the CD-track interface it implements, and
// the player panel asks it for the next track.
//
// What only the page's window does (its cursor, its disc timer, its
// messages) it asks of ICdPlaybackView; the song player and the sound
// output come in TCdPlaybackPartners.
//
// Everything runs on the thread that made it (the main thread) except
// IsPlayingTrack, which any thread may ask, and StopTrack, which the
// player's worker may call: from there the stop is handed to the page's
// thread through the view's PostStop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "songsmith/player/cd_track_page.h"

class CCdAudioDevice;
class CCdDisc;

// What the playing asks of the page's window.
class ICdPlaybackView {
public:
    virtual ~ICdPlaybackView() = default;
    // The wait cursor on (true) and off.
    virtual void ShowBusy(bool on) = 0;
    // Starts (true) or stops the page's disc timer.
    virtual void RunDiscTimer(bool run) = 0;
    // Posts a play's notice to the page (the CD audio device's thread).
    virtual void PostPlayNotice(int code) = 0;
    // Posts a stop to the page (from another thread).
    virtual void PostStop() = 0;
};

// The song player and the sound output the playing goes through; an empty
// one does nothing (no device number: 0).
struct TCdPlaybackPartners {
    // The song player: its play source, playing row of drive, and stop.
    std::function<void(int source)> setPlaySource = nullptr;
    std::function<int(int row, const char* drive)> playCdTrack = nullptr;
    std::function<void()> stopPlayer = nullptr;
    // The sound output's device number ("MixerDeviceID").
    std::function<std::uint32_t()> waveDevice = nullptr;
};

class CCdPlayback : public ICDTrackPage {
public:
    // label: the drive's short name that the player's track paths begin
    // with.
    CCdPlayback(CCdDisc& disc, std::string label, TCdPlaybackPartners partners, ICdPlaybackView& view);
    ~CCdPlayback() override;
    CCdPlayback(const CCdPlayback&) = delete;
    CCdPlayback& operator=(const CCdPlayback&) = delete;

    // Plays row from startMs into it (its disc track, not its place in the
    // list): the playing row and flag are set. False when it could not
    // start: the device is closed, nothing plays and the disc timer runs
    // again.
    bool OnPlay(int row, std::int32_t startMs);
    // Stops the track: no row plays, the disc timer runs again.
    void OnStop();
    // A play's notice (ECdPlayEnd) reached the page's thread.
    void OnNotify(int code);
    // The play zone's click or the Play command on row: the song player's
    // source becomes the CD page; the row stops when it is the one playing,
    // else the song player plays it.
    void PlayOrStop(int row);
    // Plays the row after (forward) or before the playing one, wrapping, or
    // a random row other than the playing one; false when there is no row
    // or the player did not take it.
    bool PlayNextSong(bool random, bool forward) override;
    bool Playing() const { return playing_.load(); }
    // Closes the device (stopping what plays) without telling anyone.
    void Close();

    // The song player's view of the page.
    std::string DriveText() override;
    std::string DriveLabel() override;
    std::int32_t TrackLengthMs(int index) override;
    void TrackTitleAndArtist(int index, std::string& title, std::string& artist) override;
    bool PlayTrack(int index, std::int32_t positionMs) override;
    bool IsPlayingTrack() override;
    void StopTrack() override;

private:
    void Repaint();

    CCdDisc& disc_;
    std::string label_;
    TCdPlaybackPartners partners_;
    ICdPlaybackView& view_;
    std::thread::id owner_;
    std::shared_ptr<CCdAudioDevice> device_;
    std::atomic<bool> playing_{false};
    // Stops whose "aborted" notice has not come yet: each such notice ends
    // a stopped play, not the one playing now.
    int stopsPending_ = 0;
    std::mt19937 random_;
};
