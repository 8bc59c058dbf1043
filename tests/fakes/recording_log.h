#pragma once
// A log kept in memory, for tests that read what a run wrote down.
#include <string>
#include <vector>

#include "platform/log.h"

namespace fakes {

class RecordingLog : public platform::Log {
 public:
  void Write(const std::string& line) override { lines.push_back(line); }
  bool Contains(const std::string& part) const {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace fakes
