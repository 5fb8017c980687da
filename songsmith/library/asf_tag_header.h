#pragma once
// The ASF header of a WMA song, read into memory for the tag reader before
// a tag edit. TagLib reads every entry an attribute list states, whether
// the bytes are there or not: a 56-byte file stating 65,535 entries costs
// a third of a second and tens of megabytes per edit. The header is
// therefore read whole (its size against the bytes present, within a
// limit), and refused when a list in it states more entries than the bytes
// after its count could hold; TagLib then reads only these bytes.

#include <array>
#include <optional>
#include <string>

// The GUID that begins an ASF file, its header object's
// (75B22630-668E-11CF-A6D9-00AA0062CE6C), as its bytes lie in the file.
inline constexpr std::array<unsigned char, 16> kAsfHeaderGuid = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                                 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// The header object's bytes; none when the file cannot be read, is no ASF
// file, holds a header larger than the limit, or states an attribute list
// longer than its bytes.
std::optional<std::string> ReadAsfTagHeader(const char* path);

// Whether every attribute list found in header states no more entries than
// the bytes after its count could hold, each entry taking its smallest size.
bool AsfAttributeCountsFit(const std::string& header);
