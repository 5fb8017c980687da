/*
 * Builds the address of the no-recorder report page and opens it. ReportNoRecorder collects each
 * drive the drive library lists, turns its fixed-size vendor, product and revision fields into
 * strings, and passes the list to the vector overload. That overload adds the system version text
 * and hands the finished address to the UI services' OpenUrl. The query text is appended straight
 * after kNoRecorderReportPage; no separator is added here.
 */
#include "songsmith/system/no_recorder_report.h"

#include <cstring>

#include "platter/platter.h"
#include "songsmith/base/ui_services.h"
#include "titlefetch/cddb_text.h"
#include "utilities/windows_version.h"

namespace {

// A fixed-size text field of the drive library, which may fill it to the end.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    // strnlen stops at the first NUL or at N, whichever comes first. A field filled to its end
    // without a terminator therefore yields all N characters and is never read past the array.
    return std::string(field, strnlen(field, N));
}

}  // namespace

std::string NoRecorderReportUrl(const std::vector<TDriveIdentity>& drives, const std::string& version) {
    std::string url = kNoRecorderReportPage;
    // Drives are numbered from 1 in list order, so the second drive gives v2, p2 and f2.
    int number = 1;
    for (const TDriveIdentity& drive : drives) {
        const std::string n = std::to_string(number++);
        // Each triple ends with '&', so winversion always follows a separator. With no drives the
        // page is followed directly by winversion=.
        url += "v" + n + "=" + PercentEncode(drive.vendor) + "&p" + n + "=" + PercentEncode(drive.product) +
               "&f" + n + "=" + PercentEncode(drive.firmware) + "&";
    }
    return url + "winversion=" + PercentEncode(version);
}

void ReportNoRecorder(PLATTER_CPlatter& platter) {
    std::vector<TDriveIdentity> drives;
    const std::int32_t count = platter.GetDevices();
    for (std::int32_t i = 0; i < count; ++i) {
        // A null device is skipped, so the numbers in the address count kept drives, not device
        // indexes.
        if (const PLATTER_CDevice* device = platter.GetDevice(i); device != nullptr) {
            drives.push_back({FieldText(device->vendor), FieldText(device->product), FieldText(device->revision)});
        }
    }
    ReportNoRecorder(drives);
}

void ReportNoRecorder(const std::vector<TDriveIdentity>& drives) {
    char version[kWindowsVersionTextSize] = {};
    GetWindowsSystemVersion(version);
    GetUiServices().OpenUrl(NoRecorderReportUrl(drives, version).c_str());
}
