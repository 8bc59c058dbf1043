#pragma once
// std::make_shared in a build without RTTI asks libstdc++ for its tag's
// type_info comparison, which links its whole shared_ptr support (mutex pool,
// static guards, hashing): about 6 KB of the 32-bit exe for nothing. A
// separate count block costs one allocation more, which none of these mind.
#include <memory>
#include <utility>

namespace base {

template <class T, class... Args>
std::shared_ptr<T> MakeShared(Args&&... args) {
  return std::shared_ptr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace base
