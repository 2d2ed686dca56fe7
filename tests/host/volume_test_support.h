// Shared pieces of the volume tests: file names and an image builder that fails the test
// instead of returning an error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/volume/volume_image.h"
#include "host/volume/volume_writer.h"

namespace volume_test {

constexpr EFI_GUID FileA = {
    0x5A5A0001, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
constexpr EFI_GUID FileB = {
    0x5A5A0002, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
constexpr EFI_GUID FileC = {
    0x5A5A0003, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
constexpr EFI_GUID FileD = {
    0x5A5A0004, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
constexpr EFI_GUID Missing = {0xDEADBEEF, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr EFI_GUID VolumeNameGuid = {0x0F0F0F0F, 0xAAAA, 0xBBBB, {1, 2, 3, 4, 5, 6, 7, 8}};
// A GUID-defined section kind without processing, made up for the tests.
constexpr EFI_GUID PlainGuided = {0x600DF00D, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
// UEFI 2.10: EFI_CERT_TYPE_RSA2048_SHA256_GUID, as a signed section names it.
constexpr EFI_GUID SignedGuided = {
    0xA7717414, 0xC616, 0x4977, {0x94, 0x20, 0x84, 0x47, 0x12, 0xA7, 0x35, 0xBF}};

inline std::vector<uint8_t> Bytes(std::string_view Text) {
  return std::vector<uint8_t>(Text.begin(), Text.end());
}

inline host::FileLayout File(const EFI_GUID& Name, std::vector<host::SectionLayout> Sections,
                             EFI_FV_FILETYPE Type = host::EFI_FV_FILETYPE_FREEFORM) {
  host::FileLayout Layout;
  Layout.Name = Name;
  Layout.Type = Type;
  Layout.Sections = std::move(Sections);
  return Layout;
}

inline std::vector<uint8_t> Build(const host::VolumeLayout& Layout) {
  host::Result<std::vector<uint8_t>> Image = host::BuildVolumeImage(Layout);
  EXPECT_TRUE(Image.Ok()) << Image.Message();
  return Image.Ok() ? std::move(Image).Value() : std::vector<uint8_t>{};
}

inline std::vector<uint8_t> Build(std::vector<host::FileLayout> Files) {
  host::VolumeLayout Layout;
  Layout.Files = std::move(Files);
  return Build(Layout);
}

} // namespace volume_test
