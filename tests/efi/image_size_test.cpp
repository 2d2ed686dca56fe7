// The driver image as shipped stays within the flash it is given: its size in bytes against the
// budget of the configuration's PROCSSDT_EFI_OPTIMIZE (cmake/EfiImage.cmake).
#include <gtest/gtest.h>

#include <vector>

#include "efi/image_files.h"

namespace {

TEST(DriverImageSize, StaysWithinItsBudget) {
  const std::vector<uint8_t> File = efi_test::ReadFileBytes(PROCESSORSSDTDXE_FILE);
  ASSERT_FALSE(File.empty()) << PROCESSORSSDTDXE_FILE;
  EXPECT_LE(File.size(), uint64_t{EFI_IMAGE_BUDGET})
      << PROCESSORSSDTDXE_FILE << " built for " << EFI_OPTIMIZE << " is " << File.size()
      << " bytes, past its budget of " << EFI_IMAGE_BUDGET
      << ": find what grew, or state a larger budget in cmake/EfiImage.cmake";
}

} // namespace
