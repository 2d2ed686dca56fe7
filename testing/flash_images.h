// Flash images for tests, fuzz seeds and benchmarks: volumes laid one after the other with
// erased padding between them, and files that hold a whole volume, as is or LZMA-compressed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/volume/volume_writer.h"

namespace testing_flash {

// A file Name of Sections, the writer's defaults for the rest.
inline host::FileLayout FileOf(const EFI_GUID& Name, std::vector<host::SectionLayout> Sections) {
  host::FileLayout File;
  File.Name = Name;
  File.Sections = std::move(Sections);
  return File;
}

// The bytes of a volume of Files; a failure of the writer fails the test and gives no bytes.
inline std::vector<uint8_t> VolumeOf(std::vector<host::FileLayout> Files) {
  host::VolumeLayout Layout;
  Layout.Files = std::move(Files);
  auto Image = host::BuildVolumeImage(Layout);
  EXPECT_TRUE(Image.Ok()) << Image.Message();
  return Image.Ok() ? Image.Value() : std::vector<uint8_t>{};
}

// EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE file Name whose EFI_SECTION_FIRMWARE_VOLUME_IMAGE holds
// Volume; inside an LZMA section when Lzma is set.
inline host::FileLayout VolumeImageFile(const EFI_GUID& Name, std::vector<uint8_t> Volume,
                                        bool Lzma) {
  host::FileLayout File;
  File.Name = Name;
  File.Type = host::EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
  host::SectionLayout Image =
      host::SectionLayout::Leaf(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, std::move(Volume));
  File.Sections = {Lzma ? host::SectionLayout::LzmaCompressed({std::move(Image)})
                        : std::move(Image)};
  return File;
}

// Flash bytes: each part at the end of the one before, then erased bytes (0xFF) up to Size.
inline std::vector<uint8_t> Flash(const std::vector<std::vector<uint8_t>>& Parts,
                                  uint64_t Size = 0) {
  std::vector<uint8_t> Out;
  for (const std::vector<uint8_t>& Part : Parts) {
    Out.insert(Out.end(), Part.begin(), Part.end());
  }
  if (Out.size() < Size) {
    Out.resize(Size, 0xFF);
  }
  return Out;
}

// Erased bytes: the padding between volumes.
inline std::vector<uint8_t> Erased(uint64_t Size) {
  return std::vector<uint8_t>(Size, 0xFF);
}

} // namespace testing_flash
