/*
 * Turns failure codes and names into the English texts that the exceptions carry. The factories
 * build the text first and then set the flags callers branch on, such as a refusal for lack of
 * rights or a value of the wrong type. The number helpers serve the texts that show a raw code.
 */
#include "platform/errors.h"

#include "base/texts.h"

namespace platform {

namespace {

// Plain formatting by hand: the printf family would bring the floating-point
// formatter into an exe that has no other use for it.
std::string Decimal(unsigned long value) {
  std::string digits;
  // The body runs once even for 0, which gives "0" and not an empty string.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value);
  return digits;
}

std::string Hex8(uint32_t value) {
  std::string digits(8, '0');
  // Fills from the right, four bits a step, so leading zeros stay: 0x1F becomes "0000001F".
  for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 0xF];
  return digits;
}

}  // namespace

std::string IoErrorText(unsigned long code) {
  switch (code) {
    case 2:
      return base::English(base::TextId::FileNotFound);
    case 3:
      return base::English(base::TextId::InvalidFilename);
    case 4:
      return base::English(base::TextId::TooManyOpenFiles);
    case 5:
      return base::English(base::TextId::FileAccessDenied);
    case 100:
      return base::English(base::TextId::ReadBeyondEnd);
    case 101:
      return base::English(base::TextId::DiskFull);
    default:
      // A code without a text of its own is shown as a decimal number.
      return base::English(base::TextId::IoErrorCode, {Decimal(code)});
  }
}

IoError::IoError(unsigned long code) : Error(IoErrorText(code)) {}

RegistryError RegistryError::InvalidType(const std::string& valueName) {
  RegistryError error(base::English(base::TextId::InvalidDataType, {valueName}));
  // StartMenuFolder in the shortcuts code passes on an error with this flag and treats other
  // registry errors as a folder that is not set.
  error.invalidType_ = true;
  return error;
}

RegistryError RegistryError::WriteFailed(const std::string& valueName, bool accessDenied) {
  RegistryError error(base::English(base::TextId::FailedToSetData, {valueName}));
  error.accessDenied_ = accessDenied;
  return error;
}

RegistryError RegistryError::OpenFailed(const std::string& keyPath, const std::string& systemText,
                                        bool accessDenied) {
  RegistryError error(base::English(base::TextId::CannotOpenKey, {keyPath, systemText}));
  error.accessDenied_ = accessDenied;
  return error;
}

RegistryError RegistryError::ReadFailed(const std::string& valueName,
                                        const std::string& systemText) {
  return RegistryError(base::English(base::TextId::CannotReadValue, {valueName, systemText}));
}

OleError OleError::InterfaceNotSupported() {
  return OleError(base::English(base::TextId::InterfaceNotSupported));
}

OleError OleError::FromCode(uint32_t hresult, const std::string& systemText) {
  // The system's words win; the code appears only when there are none.
  if (!systemText.empty()) return OleError(systemText);
  return OleError(base::English(base::TextId::OleErrorCode, {Hex8(hresult)}));
}

std::string DefaultErrorBoxText(const std::string& text) {
  // "Disk full" gains a full stop, while text ending in "." or "!" stays as it is. The cast makes
  // UTF-8 bytes from 0x80 up count as high; as signed char they would be negative and get none.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') return text + ".";
  return text;
}

}  // namespace platform
