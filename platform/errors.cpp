#include "platform/errors.h"

#include <cstdio>

namespace platform {

std::string IoErrorText(unsigned long code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(code);
  }
}

IoError::IoError(unsigned long code) : Error(IoErrorText(code)), code_(code) {}

RegistryError RegistryError::InvalidType(const std::string& valueName) {
  return RegistryError("Invalid data type for '" + valueName + "'");
}

RegistryError RegistryError::WriteFailed(const std::string& valueName) {
  return RegistryError("Failed to set data for '" + valueName + "'");
}

OleError OleError::InterfaceNotSupported() { return OleError("Interface not supported"); }

OleError OleError::FromCode(uint32_t hresult, const std::string& systemText) {
  if (!systemText.empty()) return OleError(systemText);
  char text[32];
  std::snprintf(text, sizeof text, "OLE error %.8X", static_cast<unsigned>(hresult));
  return OleError(text);
}

std::string DefaultErrorBoxText(const std::string& text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') return text + ".";
  return text;
}

}  // namespace platform
