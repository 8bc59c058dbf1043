// The release exe is built without RTTI. std::make_shared's control block
// then calls libstdc++'s compiled _Sp_make_shared_tag::_S_eq, and the library
// object holding it brings a pool of mutexes for atomic shared_ptr
// operations, the static-local guards and a hash function: 4 KB of the exe
// that the program never runs. Defined here instead. The control block asks
// it only after checking for make_shared's own private tag, and only a real
// type_info of that tag could match, which code without RTTI cannot make
// (std::get_deleter needs typeid): the library's answer is always no.
#include <memory>

#if !__cpp_rtti
bool std::_Sp_make_shared_tag::_S_eq(const std::type_info&) noexcept {
  return false;
}
#endif
