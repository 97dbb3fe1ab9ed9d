// What the UTF-8 decoder promises, checked for the text target: valid text decodes one to
// one, and the bad offset of invalid text is where its first bad sequence starts.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// Checks host::decodeUtf8 on `text`, leaving its code points in `decoded`. Returns "" for
// valid text, else the refusal the text job gives for it as the input named `name`.
std::string checkDecoding(std::string_view text, const std::string& name, std::u32string* decoded);

}  // namespace fuzz
