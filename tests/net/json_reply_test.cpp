#include <gtest/gtest.h>

#include "net/json_reply.h"

namespace {

TEST(JsonReply, ReadsAMemberAsText) {
  struct Case {
    const char* reply;
    const char* name;
    std::optional<std::string> expected;
  } cases[] = {
      {R"({"status":"success"})", "status", "success"},
      {R"({"huboerror":0,"mensaje":"ok"})", "huboerror", "0"},
      {R"({"huboerror":"0"})", "huboerror", "0"},
      {R"({"ok":true})", "ok", "true"},
      {R"({"status":{"x":1}})", "status", std::nullopt},
      {R"({"other":"success"})", "status", std::nullopt},
      {R"(["success"])", "status", std::nullopt},
      {"success", "status", std::nullopt},
      {"", "status", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(net::json_member(c.reply, c.name), c.expected);
  }
}

}  // namespace
