#pragma once
// A picture carried as a deflated device-independent bitmap (RCDATA),
// made into a device bitmap for painting.
#include <windows.h>

#include "platform/win32/handles.h"

namespace win32 {

// Empty when the resource is missing or not an uncompressed 8-bit DIB.
UniqueBitmap LoadPackedBitmap(int resource);

}  // namespace win32
