#pragma once
// The Find page's marks: a marked row's song is in the session. A click
// marks a row (one undo step: its song added, read from its file as it is
// now) or clears it (its song taken out). Marking every row adds the songs
// one by one below kMarkAllBatch songs, from there together under the
// session list's progress (which marks the rows as it adds them); clearing
// every row takes each song out. A song the session refuses leaves its row
// unusable (its file is too small to be a song). Unusable rows are left
// alone. The page's rows may change while the session adds a song: each is
// looked up again after it. Main thread only.

#include <functional>
#include <string>
#include <vector>

class CSongEntry;
struct TFoundRow;

// The page's rows as the marks reach them.
class IFoundMarkRows {
public:
    virtual ~IFoundMarkRows() = default;
    virtual int RowCount() = 0;
    // Null when there is no such row.
    virtual TFoundRow* RowAt(int row) = 0;
};

// What the marks ask of the rest of the program; an empty one is skipped.
struct TFoundMarkPartners {
    // The undo history starts a new step.
    std::function<void()> nextUndoSet;
    // The session list adds these files under its progress dialog.
    std::function<void(const std::vector<std::string>& files)> addSongsWithProgress;
};

inline constexpr int kMarkAllBatch = 100;

// The row's song as playing, stopping and taking it out of the session take
// it: its path.
CSongEntry FoundRowPathEntry(const TFoundRow& row);

// The click on a row's mark.
void ToggleFoundMark(IFoundMarkRows& rows, int row, const TFoundMarkPartners& partners);
// Every row marked (or cleared). True when the songs went to the session
// list's progress, which then marks the rows.
bool MarkAllFound(IFoundMarkRows& rows, bool mark, const TFoundMarkPartners& partners);
