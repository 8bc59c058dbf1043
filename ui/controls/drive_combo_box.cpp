/*
 * Keeps one selected drive and a list of drives that is read on first use. The first SetDrive or
 * first showing goes through SelectAfreshOnce, which reads the list again and reports the box's
 * own drive. A first SetDrive with another letter therefore raises OnChange twice.
 */
#include "ui/controls/drive_combo_box.h"

#include <algorithm>
#include <cctype>

#include "base/paths.h"

namespace ui {

DriveComboBox::DriveComboBox(platform::FileSystem& fs)
    : fs_(fs), drive_(base::DriveLetter(fs.WorkingFolder())) {}

const std::vector<char>& DriveComboBox::Drives() const {
  if (!drivesRead_) {
    drives_ = fs_.Drives();
    drivesRead_ = true;
  }
  return drives_;
}

void DriveComboBox::SetDrive(char drive) {
  // The cast matters: toupper is undefined for a negative char.
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  SelectAfreshOnce();
  if (drive == drive_) return;
  drive_ = drive;
  // SelectAfreshOnce has read the drives by now.
  if (std::find(drives_.begin(), drives_.end(), drive) == drives_.end()) {
    drives_ = fs_.Drives();
    Notify(Aspect::Items);
  }
  Notify(Aspect::Selection);
  RaiseChange();
}

void DriveComboBox::SetVisible(bool visible) {
  bool wasVisible = Visible();
  Control::SetVisible(visible);
  if (visible && !wasVisible) SelectAfreshOnce();
}

void DriveComboBox::SelectAfreshOnce() {
  if (selectedAfresh_) return;
  // Set before RaiseChange, so a handler that calls SetDrive does not come back in here.
  selectedAfresh_ = true;
  drives_ = fs_.Drives();
  drivesRead_ = true;
  Notify(Aspect::Items);
  try {
    RaiseChange();
  } catch (...) {
    selectedAfresh_ = false;  // a handler that failed hears of it again next time
    throw;
  }
}

void DriveComboBox::RaiseChange() {
  if (OnChange) OnChange();
}

}  // namespace ui
