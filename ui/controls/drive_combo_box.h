#pragma once
// The drive box: the system's drives and one selected drive.
#include <functional>
#include <vector>

#include "ui/controls/control.h"
#include "platform/file_system.h"

namespace ui {

class DriveComboBox : public Control {
 public:
  // Starts on the working folder's drive; on none (0) when the working folder
  // is a network path, so that its first change event leaves the list there.
  // The drives are read when first asked for (the box starts hidden).
  explicit DriveComboBox(platform::FileSystem& fs);

  const std::vector<char>& Drives() const;
  char Drive() const { return drive_; }
  // Raises OnChange when the drive changes. The first time the box is given a
  // drive (or first shown) it selects its own drive afresh and reports that too.
  void SetDrive(char drive);
  void SetVisible(bool visible) override;

  std::function<void()> OnChange;

 private:
  void SelectAfreshOnce();
  void RaiseChange();

  platform::FileSystem& fs_;
  mutable std::vector<char> drives_;
  mutable bool drivesRead_ = false;
  char drive_ = 0;
  bool selectedAfresh_ = false;
};

}  // namespace ui
