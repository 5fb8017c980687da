#pragma once
// One session track's volume being set: each volume tried applies at once
// (the player takes it while it plays); keeping the last one records one
// undo step when it differs from the volume the edit began with, and the
// session is then modified; dropping the edit puts that volume back. A
// track that went meanwhile is passed over. Main thread only.

#include <functional>
#include <string>

class CTrackList;
class CUndoMgr;
class ISessionEditTarget;

class CTrackVolumeEdit {
public:
    // target sets the volume when the step is undone or redone; refreshGain
    // lets a playing player take a new volume (may be empty).
    CTrackVolumeEdit(CTrackList& tracks, CUndoMgr& undo, ISessionEditTarget& target, int serial,
                     std::function<void()> refreshGain);

    // The volume and display name the track had when the edit began (1.0
    // and empty for no such track).
    double Original() const { return original_; }
    const std::string& Name() const { return name_; }
    double Volume() const { return volume_; }

    void Try(double volume);
    void Keep();
    void Drop();

private:
    void Apply(double volume);

    CTrackList& tracks_;
    CUndoMgr& undo_;
    ISessionEditTarget& target_;
    int serial_;
    std::function<void()> refreshGain_;
    double original_ = 1.0;
    double volume_ = 1.0;
    std::string name_;
};
