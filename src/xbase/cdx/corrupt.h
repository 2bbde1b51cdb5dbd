#pragma once
// A compound index that cannot be what its table holds: condition 114.
#include <string_view>

namespace xbase::cdx {

[[noreturn]] void throw_corrupt(std::string_view what);

}  // namespace xbase::cdx
