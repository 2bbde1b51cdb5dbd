#pragma once
// The font table of the session: fonts added from a file (AddFontResource) until the session
// ends; the file is neither copied nor entered in the registry.
#include <string>
#include <string_view>
#include <vector>

namespace host {
class Host;
}

namespace host::state {

// The number of fonts added: 0 when the file is missing or holds no TrueType or OpenType font.
int add_font_resource(const Host& host, std::string_view font_file);
std::vector<std::string> session_fonts(const Host& host);  // Windows paths, in order added

}  // namespace host::state
