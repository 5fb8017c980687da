/*
 * Builds the address of a page in the program's web folder, adding "?" and the query only when the
 * query is not empty.
 */
#include "songsmith/base/home_page.h"

namespace {
constexpr const char* kHomeFolder = "https://www.trackpress.example/songsmith/";
}  // namespace

std::string HomePageAddress(const char* page, const char* query) {
    std::string address = kHomeFolder;
    address += page != nullptr ? page : "";
    if (query != nullptr && *query != '\0') {
        address += '?';
        address += query;
    }
    return address;
}
