#pragma once
// The run's log: what was read, decided and written, one plain line each.
#include <string>

namespace platform {

class Log {
 public:
  virtual ~Log() = default;
  virtual void Write(const std::string& line) = 0;
};

// For runs without /log.
class NullLog : public Log {
 public:
  void Write(const std::string&) override {}
};

}  // namespace platform
