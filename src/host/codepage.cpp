#include "host/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace host::cp1252 {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One conversion descriptor per direction and thread: opening one costs more than converting
// a field, and the tables are read in tight loops.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts, replacing what cannot be converted by `replacement` and going on.
  std::string convert(std::string_view in, std::string_view replacement,
                      std::size_t skip_on_error) {
    std::string out;
    out.reserve(in.size() * 2);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char buffer[512];
    while (src_left > 0) {
      char* dst = buffer;
      std::size_t dst_left = sizeof buffer;
      std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, dst - buffer);
      if (rc == static_cast<std::size_t>(-1)) {
        if (errno == E2BIG) continue;
        // Invalid or incomplete input: replace one unit and go on.
        out.append(replacement);
        std::size_t step =
            std::min(src_left, skip_on_error == 0 ? utf8_length(*src) : skip_on_error);
        src += step;
        src_left -= step;
      }
    }
    return out;
  }

 private:
  static std::size_t utf8_length(char lead) {
    auto c = static_cast<unsigned char>(lead);
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
  }
  iconv_t cd_;
};

}  // namespace

std::string from_utf8(std::string_view utf8) {
  if (is_ascii(utf8)) return std::string(utf8);
  thread_local Converter converter("CP1252", "UTF-8");
  return converter.convert(utf8, "?", 0);
}

std::string to_utf8(std::string_view bytes) {
  if (is_ascii(bytes)) return std::string(bytes);
  thread_local Converter converter("UTF-8", "CP1252");
  return converter.convert(bytes, "\xEF\xBF\xBD", 1);
}

}  // namespace host::cp1252
