/*
 * Wraps a fixture so that programs its tests start run at 144 dpi, 1.5 times the usual 96.
 */
#pragma once
#include "platform/win32/handles.h"
#include "tests/windows/journey_fixture.h"

// The display's resolution as Wine reads it at a program's start.
template <typename Base>
class AtDpi144 : public Base {
 protected:
  void SetUp() override {
    // The value is written only after this, so a program started in the base's SetUp would miss
    // it.
    Base::SetUp();
    DWORD dpi = 144;
    driver::SetValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", REG_DWORD, &dpi,
                     sizeof dpi);
  }
  void TearDown() override {
    Base::TearDown();
    platform::win32::UniqueKey key;
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_ALL_ACCESS, key.put());
    RegDeleteValueW(key.get(), L"LogPixels");
  }
};

using HighDpi = AtDpi144<WizardRun>;
