#pragma once
// Failures of platform services. Each carries the system's own text, which the
// application object shows in its default error box.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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
  bool AccessDenied() const { return accessDenied_; }

 private:
  bool accessDenied_ = false;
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
