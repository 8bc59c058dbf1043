#include <gtest/gtest.h>

#include "base/registry_string.h"

namespace {
std::string Decode(std::initializer_list<unsigned char> bytes) {
  std::vector<unsigned char> data(bytes);
  return base::DecodeRegistryString(data.data(), data.size());
}
}  // namespace

TEST(RegistryString, DecodesWhatTheRegistryMayHold) {
  EXPECT_EQ(Decode({'C', 0, ':', 0, 0, 0}), "C:");  // terminated
  EXPECT_EQ(Decode({'C', 0, ':', 0}), "C:");        // no terminator
  EXPECT_EQ(Decode({'C', 0, ':', 0, 'X'}), "C:");   // half a character
  EXPECT_EQ(Decode({'a', 0, 0, 0, 'b', 0}), "a");   // stops at the first NUL
  EXPECT_EQ(Decode({}), "");
  EXPECT_EQ(Decode({0x1A, 0x04, 0x38, 0x04}), "\xD0\x9A\xD0\xB8");  // Cyrillic Ки
  EXPECT_EQ(Decode({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80");  // an emoji, a surrogate pair
  EXPECT_EQ(Decode({0x3D, 0xD8, 'x', 0}), "\xEF\xBF\xBDx");         // a lone high surrogate
  EXPECT_EQ(Decode({0x00, 0xDE}), "\xEF\xBF\xBD");                  // a lone low surrogate
}
