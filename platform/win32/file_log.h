#pragma once
// The /log file: UTF-8 lines, each written through at once, so a run that
// ends abruptly still leaves what it did.
#include <windows.h>

#include <string>

#include "platform/log.h"
#include "platform/win32/handles.h"

namespace platform::win32 {

class FileLog : public platform::Log {
 public:
  // Creates or empties the file; ok() tells whether it could.
  explicit FileLog(const std::string& path);
  bool ok() const { return static_cast<bool>(file_); }
  void Write(const std::string& line) override;

 private:
  UniqueFile file_;
};

}  // namespace platform::win32
