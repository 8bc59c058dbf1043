/*
 * Passes a newly chosen drive to the folder list, then captions Label2 with the resulting folder.
 */
#include "wizard/form.h"

namespace wizard {

void TForm1::DriveComboBox1Change() {
  DirectoryListBox1.SetDrive(DriveComboBox1.Drive());
  Label2.SetCaption(DirectoryListBox1.Directory());
}

void TForm1::UpdateLabel() { Label2.SetCaption(DirectoryListBox1.Directory()); }

}  // namespace wizard
