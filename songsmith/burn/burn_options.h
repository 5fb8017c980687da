#pragma once
// CBurnOptions: the choices of the dialog shown before every burn and what
// they mean: the saved choices it starts from, the estimate of the whole
// job's time, and Start, which warns about risky choices (the first real
// burn, mixed tracks written without converting first, converting only what
// must be converted) and stores the choices in "BurnerPrefs". The user is
// asked through the UI services (message boxes). Main thread only.

#include <functional>
#include <optional>
#include <string>

class CBurner;
class CPreferences;
class CTrackList;

// The modes the dialog offers ("BurnerPrefs" mode).
inline constexpr int kBurnChoiceTest = 0;
inline constexpr int kBurnChoiceTestThenBurn = 1;
inline constexpr int kBurnChoiceBurn = 2;

struct TBurnChoices {
    int mode = kBurnChoiceBurn;
    // The number in the copies box; none when it holds none.
    std::optional<int> copies;
    bool cdText = false;
    bool burnProof = false;
    bool convertFirst = false;
    // What "BurnerPrefs" keeps for the chosen speed: 255 the writer's
    // fastest, else a multiple of 1X (the Zent engine) or a speed number.
    int speed = 255;
};

// What the choices work on and whom they tell.
struct TBurnOptionsPartners {
    CPreferences& prefs;
    CBurner& burner;
    // The session, for its length on disc.
    CTrackList& tracks;
    // The Zent engine writes the discs (it numbers speeds by their multiple
    // of 1X and mixes tracks itself).
    bool zentEngine = false;
    // The session's converted files no longer match the choices; may be
    // empty.
    std::function<void()> conversionOutdated = nullptr;
};

class CBurnOptions {
public:
    static constexpr int kMinCopies = 1;
    static constexpr int kMaxCopies = 500;
    static constexpr int kFastestSpeed = 255;

    explicit CBurnOptions(TBurnOptionsPartners partners) : partners_(std::move(partners)) {}

    // The choices saved by the last burn (a mode outside the table is the
    // burn alone).
    TBurnChoices Saved() const;
    // The whole job's time from the session's length on disc (at most the
    // disc's), the speed, the mode, the copies and the conversion, as the
    // dialog shows it.
    std::string EstimateText(const TBurnChoices& choices) const;
    // Start: the warnings in their order, then the choices stored. True
    // when the burn may start; false when the user stayed in the dialog.
    bool Start(const TBurnChoices& choices, void* owner);

private:
    // The speed in X the estimate uses for a stored speed.
    int EstimateSpeed(int stored) const;
    // Each warning; false when the user did not go on. Start's conversion
    // choice may be changed by the mixed-tracks warning.
    bool WarnFirstBurn(int mode, void* owner);
    bool WarnMixedWithoutConverting(bool& convert, void* owner);
    bool WarnMandatoryConversionsOnly(bool convert, void* owner);
    void Store(const TBurnChoices& choices, bool convert);

    TBurnOptionsPartners partners_;
};
