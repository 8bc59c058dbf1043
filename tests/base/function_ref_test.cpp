#include "base/function_ref.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Twice(base::FunctionRef<int(int)> f, int x) { return f(f(x)); }

// It calls the very callable it was given, not a copy: what the callable
// keeps between calls stays with it.
TEST(FunctionRef, CallsTheCallableItWasGivenWithItsArguments) {
  int calls = 0;
  auto add = [&calls, step = 3](int x) mutable {
    ++calls;
    return x + step++;
  };
  EXPECT_EQ(Twice(add, 1), 1 + 3 + 4);
  EXPECT_EQ(add(0), 5);
  EXPECT_EQ(calls, 3);

  std::string said;
  auto say = [&said](const std::string& word) { said += word; };
  base::FunctionRef<void(const std::string&)> ref(say);
  base::FunctionRef<void(const std::string&)> copy = ref;
  ref("a");
  copy("b");
  EXPECT_EQ(said, "ab");
}

}  // namespace
