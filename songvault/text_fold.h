#pragma once
// The one text test of every search: the database search, the field queries
// and the match of songs found during an import all fold both texts with
// FoldCase and compare them with these functions, so they never disagree.
// Every letter folds by Unicode's simple case folding (one character for
// one, as "Σ", "ς" and "σ" all become "σ", and "Ü" becomes "ü"), read from
// the text as UTF-8; a byte that does not start or continue a character
// stays as it is. ASCII folds A to Z into a to z, as it always did.
// Before it folds, a text past ASCII is brought to Unicode's composed normal
// form (NFC), so every spelling of a letter compares alike: "é" written as
// one character or as "e" and a combining accent, marks in either order.

#include <string>
#include <string_view>

namespace songvault {

// The text with every letter case-folded.
std::string FoldCase(std::string_view text);
// Folds into out (reusing its storage).
void FoldCaseInto(std::string_view text, std::string& out);

// Whether folded contains foldedPart; every text contains the empty text.
bool Contains(std::string_view folded, std::string_view foldedPart);

}  // namespace songvault
