#pragma once
// Windows wildcard matching of file names: '*' any run, '?' one character, case-insensitive;
// "*.*" matches every name, also one without a dot; "*." matches names without an extension.
#include <string_view>

namespace host {

bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace host
