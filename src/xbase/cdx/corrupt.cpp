/*
 * Raises index_mismatch with fixed advice to delete and re-create the index, closing the message
 * with `what` in parentheses.
 */
#include "xbase/cdx/corrupt.h"

#include <string>

#include "xbase/error.h"

namespace xbase::cdx {

void throw_corrupt(std::string_view what) {
  throw Error(condition::index_mismatch,
              "Index does not match the table. Delete the index file and re-create the index (" +
                  std::string(what) + ").");
}

}  // namespace xbase::cdx
