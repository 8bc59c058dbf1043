// Included before everything in the Windows builds. libstdc++ declares its
// string instantiations extern, so a program that uses one member pulls in
// the library's whole compiled string class; instantiated here instead, only
// what is used is kept by --gc-sections.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
