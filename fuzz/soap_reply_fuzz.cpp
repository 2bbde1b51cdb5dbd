// Any text as a SOAP reply, a WSDL document and a JSON reply: errors are allowed, crashes not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/error.h"
#include "net/json_reply.h"
#include "net/soap_envelope.h"
#include "net/wsdl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)net::soap_reply_text(text);
  } catch (const net::Error&) {
  }
  try {
    for (const auto& op : net::read_wsdl(text)) (void)net::soap_request(op, {"a<&>", ""});
  } catch (const net::Error&) {
  }
  (void)net::json_member(text, "status");
  return 0;
}
