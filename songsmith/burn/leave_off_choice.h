#pragma once
// What happens to the end of a session that does not fit the disc: the
// will-not-fit question, asked before a burn starts and again when the
// drive finds the disc smaller than the program thought. The user chooses
// to fade the end out over a number of seconds or to cut it off; the choice
// is stored, to be applied when the session is laid out on the disc, and the
// burn controller is told that the user agreed to leave off what does not
// fit the disc the user was shown.

#include <cstdint>
#include <optional>

class CBurner;
class CPreferences;
class CTrackList;

// "excessTreatment".
inline constexpr int kLeaveOffCut = 1;
inline constexpr int kLeaveOffFade = 2;
// The fade lengths offered, in whole seconds.
inline constexpr int kLeaveOffFewestSeconds = 1;
inline constexpr int kLeaveOffMostSeconds = 15;

struct TLeaveOffChoice {
    // kLeaveOffCut or kLeaveOffFade; 0 when neither is chosen (the stored
    // treatment stays).
    int treatment = 0;
    // The fade's length in seconds; 0 when none is chosen (the stored
    // length stays).
    int fadeSeconds = 0;
};

struct TLeaveOffQuestion {
    std::int64_t sessionMs = 0;
    std::int32_t capacityMs = 0;
    // What was chosen last time, as far as it is one of the choices offered.
    TLeaveOffChoice saved;

    // The drive may call a disc too small that the program thought large
    // enough: nothing is over then, rather than a negative time.
    std::int64_t OverMs() const { return sessionMs > capacityMs ? sessionMs - capacityMs : 0; }
};

// Whoever puts the question to the user (the will-not-fit dialog).
class ILeaveOffAsker {
public:
    virtual ~ILeaveOffAsker() = default;
    // The user's choice; none when the user did not go on.
    virtual std::optional<TLeaveOffChoice> ChooseLeaveOff(const TLeaveOffQuestion& question) = 0;
};

// The question over the session and the disc as they are now (the drive is
// asked for the disc's capacity).
TLeaveOffQuestion MakeLeaveOffQuestion(CPreferences& prefs, CBurner& burner, CTrackList& tracks);

// Asks through asker; an answer is stored and the burn may leave off what
// does not fit the disc shown. True when the user goes on.
bool AskToLeaveOff(CPreferences& prefs, CBurner& burner, CTrackList& tracks, ILeaveOffAsker& asker);
