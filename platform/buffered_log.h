#pragma once
// Lines kept for a log written later: work away from the window's thread
// keeps its lines here, and the window's thread writes them when it ends.
#include <string>
#include <vector>

#include "platform/log.h"

namespace platform {

class BufferedLog : public Log {
 public:
  void Write(const std::string& line) override { lines_.push_back(line); }
  void WriteTo(Log& log) {
    for (const std::string& line : lines_) log.Write(line);
    lines_.clear();
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace platform
