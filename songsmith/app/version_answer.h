#pragma once
// The version server's answer: its two-line file read from a stream, and
// what the version check makes of it (the status, the latest version shown
// and the page offered), decided here so the dialog only shows it.

#include <string>

#include "songsmith/app/version_download.h"
#include "songsmith/app/version_numbers.h"

class CRefObj;

// Reads the file's two lines from the stream's position: the latest version
// (at most kLatestVersionChars) and the download page (at most
// kDownloadPageChars); downloaded is set, valid when the first line reads as
// a version.
TVersionFile ReadVersionFile(CRefObj& file);

struct TVersionAnswer {
    // The status key: "VCD_StatusProb", "VCD_TitleFound" or "VCD_TitleLatest".
    const char* statusKey;
    // The latest version's text as the server gave it; "?" when unknown.
    std::string latest;
    // The page offered: the server's when it is a web address, else the
    // general download page.
    std::string link;
};

TVersionAnswer VersionAnswerFor(const TVersionFile& file, const TVersionNumbers& running,
                                const std::string& generalPage);
