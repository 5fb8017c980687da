#pragma once
// The standing answer of the Delete Empty Folders question, kept in the
// preference "ImportDelEmptyFolder": while it is set, empty artist, album
// and genre folders go without the question, and the question's "always"
// box starts ticked. Only a Yes makes the box the standing answer (ticked
// or not, so a Yes with the box cleared withdraws it); No and closing the
// question keep the folder and leave the standing answer as it was. The
// question's window shows and reports; the rule lives here.

class CPreferences;

class CEmptyFolderAnswer {
public:
    // The question's buttons, as its window reports them (0: closed).
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;

    explicit CEmptyFolderAnswer(CPreferences& prefs) : prefs_(prefs) {}

    // Empty folders go without asking; the box shows this.
    bool Standing() const;
    // The user answered with button (kYes, kNo, 0 closed), the box as left:
    // true when the folder goes.
    bool Answer(int button, bool always);

private:
    CPreferences& prefs_;
};
