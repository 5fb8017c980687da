#pragma once
// A callback the pushing reader may also be given: a reader callback that
// answers IID_IReaderIdleWatch hears each time the delivery thread has
// looked at every request made so far and found nothing to do. Only then
// does the thread wait, and only a new request (Start, Stop, Pause, Resume,
// Close, DeliverTime, SetUserClock, the reader's release) ends that wait.
//
// A caller that must know the reader stays where it is (paused, held by its
// clock, stopped, at the end of the song) learns it here, from the reader,
// after every request it makes: whatever a request wakes, a reader that
// went on anyway has delivered before it says it is idle again. No program
// callback answers this interface; the reader's tests do.

#include <cstdint>

#include "mediacore/wm_interfaces.h"

inline constexpr GUID IID_IReaderIdleWatch = {
    0x6D3C2A71, 0x4E0B, 0x4F58, {0x9A, 0x1D, 0x52, 0x8B, 0x3E, 0x07, 0xC4, 0x96}};

// Why the delivery thread has nothing to do.
enum class EReaderIdle : std::uint32_t {
    NoRun,   // no run: not started, stopped, at the end of the song, closed
    Paused,  // a run that Pause holds until Resume
    Clock,   // the next sample lies at or past the user clock, whose time is told
};

class IReaderIdleWatch : public IUnknown {
public:
    // Called on the delivery thread like every callback, without the
    // reader's lock held, after the callbacks of the work just done and
    // before the wait. requests: how many requests the reader had taken when
    // it looked; it grows with every request, so two calls never carry the
    // same count.
    virtual HRESULT OnIdle(EReaderIdle why, std::uint64_t requests, void* context) = 0;

protected:
    ~IReaderIdleWatch() = default;
};
