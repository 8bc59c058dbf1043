#pragma once
// Failures of platform services. Each carries the system's own text, which the
// application object shows in its default error box.
#include <cstdint>
#include <exception>
#include <string>

namespace platform {

// Derived from std::exception with a string of its own: std::runtime_error
// keeps its text in the library's old reference-counted string, which costs
// the 32-bit exe a second compiled string class.
class Error : public std::exception {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// A folder that cannot be made the working folder, a drive that cannot be entered.
class IoError : public Error {
 public:
  explicit IoError(unsigned long code);
};

class RegistryError : public Error {
 public:
  using Error::Error;
  static RegistryError InvalidType(const std::string& valueName);
  // `accessDenied`: the system refused for lack of rights, which a standard
  // account meets under the machine-wide keys.
  static RegistryError WriteFailed(const std::string& valueName, bool accessDenied = false);
  // A key that cannot be opened or created with the access asked for, with
  // the system's words.
  static RegistryError OpenFailed(const std::string& keyPath, const std::string& systemText,
                                  bool accessDenied);
  // A value that is there but cannot be read, with the system's words.
  static RegistryError ReadFailed(const std::string& valueName, const std::string& systemText);
  bool AccessDenied() const { return accessDenied_; }
  // The value is there but of another type than asked for: the data is
  // wrong, not the rights.
  bool IsInvalidType() const { return invalidType_; }

 private:
  bool accessDenied_ = false;
  bool invalidType_ = false;
};

class OleError : public Error {
 public:
  using Error::Error;
  static OleError InterfaceNotSupported();
  // systemText may be empty: then the code is shown in hex.
  static OleError FromCode(uint32_t hresult, const std::string& systemText);
};

// The text of an I/O error by its system error code.
std::string IoErrorText(unsigned long code);

// What the default error box shows for a failure's text: a full stop is added
// when the last character sorts after the full stop.
std::string DefaultErrorBoxText(const std::string& text);

}  // namespace platform
