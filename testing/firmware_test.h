// A gtest fixture that gives each test a fresh host firmware and fails the test when it leaves
// pool blocks behind or misuses the pool (double or foreign frees).
#pragma once

#include <gtest/gtest.h>

#include "host/firmware/firmware.h"

class FirmwareTest : public ::testing::Test {
protected:
  void TearDown() override {
    EXPECT_EQ(Firmware.Leaks(KeptType), "") << "pool blocks left behind";
    EXPECT_TRUE(Firmware.Pool().Problems().empty())
        << "pool misuse: " << Firmware.Pool().Problems().front();
  }

  // Blocks of this type may outlive the test (the driver's processor area).
  EFI_MEMORY_TYPE KeptType = EfiMaxMemoryType;
  host::Firmware Firmware;
};
