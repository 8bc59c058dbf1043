# For the 32-bit test driver only: GoogleTest needs std::mutex, which this
# GCC has in the posix thread model alone. The product keeps the win32 model.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
