#pragma once
// The questions the program asks once its main window shows, in this order:
// the agreement, at the first start (refused: the program ends as a close
// does, without its questions; agreed: stored at once); then the Library
// page's first import, the songs' questions that waited for the agreement,
// and the toolbar's states; then either the question about missing drives
// (no drive library, or no drive in it) or the one about a missing CD
// writer, each with its "do not ask again" box, whose answer is stored at
// once. The main window shows what these ask through IStartupQuestionsView.

class CPreferences;
class PLATTER_CPlatter;

// What the start-up questions ask of the main window.
class IStartupQuestionsView {
public:
    virtual ~IStartupQuestionsView() = default;
    // The owner of the message boxes.
    virtual void* Owner() = 0;
    // The agreement dialog, once; it sets the preference when the user
    // agrees.
    virtual void ShowAgreement() = 0;
    // The agreement was refused: the program's work stops and its state is
    // stored; then the program ends.
    virtual void StopWork() = 0;
    virtual void Quit() = 0;
    // The Library page asks about its first import (when none was made).
    virtual void OfferInitialImport() = 0;
    // The songs' questions that came while the agreement was open, posted.
    virtual void PostDeferredTrackWarnings() = 0;
    virtual void RefreshToolbar() = 0;
    // Whether the burner has a writer.
    virtual bool HaveRecorder() = 0;
};

class CStartupQuestions {
public:
    CStartupQuestions(CPreferences& prefs, PLATTER_CPlatter& platter, IStartupQuestionsView& view)
        : prefs_(prefs), platter_(platter), view_(view) {}

    // Asks them all; false when the agreement was refused (the program
    // ends).
    bool Ask();

private:
    bool AskAgreement();
    void AskAboutMissingDrives();
    void AskAboutMissingRecorder();

    CPreferences& prefs_;
    PLATTER_CPlatter& platter_;
    IStartupQuestionsView& view_;
};
