// LZMA GUID-defined sections: payloads made by xz (a compressor we did not write) and by our
// writer decode to what went in; cut, overlong, oversized and damaged streams are refused with
// their offsets; what an LZMA section holds is read like any other stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/firmware/firmware.h"
#include "host/firmware/volume_protocol.h"
#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"
#include "host/volume/lzma_codec.h"
#include "host/volume/lzma_format.h"
#include "testing/test_files.h"
#include "volume_test_support.h"

namespace {

using namespace volume_test;
namespace A = host::LzmaAloneHeader;

// Text-like data with repeats, as firmware files compress.
std::vector<uint8_t> Sample(size_t Size) {
  std::vector<uint8_t> Data(Size);
  uint32_t State = 12345;
  for (size_t Index = 0; Index < Size; ++Index) {
    State = State * 1103515245 + 12345;
    Data[Index] = uint8_t("SSDT GGGT processor area "[(State >> 16) % 25]);
  }
  return Data;
}

// Data compressed by `xz --format=lzma`, which leaves the size field all ones.
std::vector<uint8_t> XzCompress(const std::vector<uint8_t>& Data) {
  const testing_files::TemporaryFolder Folder("lzma");
  const std::string Base = Folder / "data";
  std::ofstream(Base + ".in", std::ios::binary)
      .write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
  std::string Command =
      std::string(XZ_PROGRAM) + " --format=lzma -c " + Base + ".in > " + Base + ".lzma";
  EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
  std::ifstream In(Base + ".lzma", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(In)),
                              std::istreambuf_iterator<char>());
}

std::vector<uint8_t> WithStatedSize(std::vector<uint8_t> Payload, uint64_t Size) {
  host::ByteWriter(Payload).PutU64(A::UncompressedSize, Size);
  return Payload;
}

TEST(LzmaPayload, DecodesWhatXzAndOurWriterMade) {
  const std::vector<uint8_t> Data = Sample(50000);
  std::vector<uint8_t> Xz = XzCompress(Data);
  ASSERT_GT(Xz.size(), A::Size);
  ASSERT_EQ(host::ByteReader(Xz).U64(A::UncompressedSize), host::LzmaSizeNotStated);
  auto Ours = host::LzmaCompress(Data);
  ASSERT_TRUE(Ours.Ok()) << Ours.Message();
  EXPECT_LT(Ours->size(), Data.size() / 2);
  EXPECT_EQ(host::ByteReader(*Ours).U64(A::UncompressedSize), Data.size());
  const struct {
    const char* Name;
    std::vector<uint8_t> Payload;
  } Good[] = {
      // xz ends its stream with an end mark; the size firmware tools store is put in.
      {"xz, with the size stated", WithStatedSize(Xz, Data.size())},
      {"our writer", *Ours},
  };
  for (const auto& C : Good) {
    SCOPED_TRACE(C.Name);
    auto Decoded = host::DecodeLzmaPayload(C.Payload);
    ASSERT_TRUE(Decoded.Ok()) << Decoded.Message();
    EXPECT_EQ(*Decoded, Data);
  }
  auto Empty = host::LzmaCompress({});
  ASSERT_TRUE(Empty.Ok());
  auto Nothing = host::DecodeLzmaPayload(*Empty);
  ASSERT_TRUE(Nothing.Ok()) << Nothing.Message();
  EXPECT_TRUE(Nothing->empty());
}

// Past the first block of output the decoder's buffer grows, up to the stated size exactly.
TEST(LzmaPayload, DecodesPastTheFirstOutputBlock) {
  std::vector<uint8_t> Data(0x180001, 0x5A);
  Data[0x100000] = 0x01;
  auto Payload = host::LzmaCompress(Data);
  ASSERT_TRUE(Payload.Ok());
  auto Decoded = host::DecodeLzmaPayload(*Payload);
  ASSERT_TRUE(Decoded.Ok()) << Decoded.Message();
  EXPECT_EQ(*Decoded, Data);
  // One byte fewer stated: the stream goes on past it.
  auto Short = host::DecodeLzmaPayload(WithStatedSize(*Payload, Data.size() - 1));
  ASSERT_FALSE(Short.Ok());
  EXPECT_NE(Short.Message().find("goes on past its stated 0x180000 bytes"), std::string::npos)
      << Short.Message();
}

// xz decodes what our writer made: the format is the one other tools read.
TEST(LzmaPayload, XzReadsOurPayload) {
  const std::vector<uint8_t> Data = Sample(20000);
  auto Ours = host::LzmaCompress(Data);
  ASSERT_TRUE(Ours.Ok());
  const testing_files::TemporaryFolder Folder("lzma_ours");
  const std::string Base = Folder / "ours";
  std::ofstream(Base + ".lzma", std::ios::binary)
      .write(reinterpret_cast<const char*>(Ours->data()), std::streamsize(Ours->size()));
  std::string Command =
      std::string(XZ_PROGRAM) + " --format=lzma -d -c " + Base + ".lzma > " + Base + ".out";
  ASSERT_EQ(std::system(Command.c_str()), 0);
  std::ifstream In(Base + ".out", std::ios::binary);
  std::vector<uint8_t> Back((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Back, Data);
}

TEST(LzmaPayload, RefusesBadStreamsAtTheirOffsets) {
  const std::vector<uint8_t> Data = Sample(30000);
  const std::vector<uint8_t> Xz = WithStatedSize(XzCompress(Data), Data.size());
  const std::vector<uint8_t> Ours = host::LzmaCompress(Data).Value();
  std::vector<uint8_t> Longer = Ours;
  Longer.push_back(0);
  std::vector<uint8_t> Damaged = Ours;
  for (size_t Index = 40; Index < 60; ++Index) {
    Damaged[Index] = 0xFF;
  }
  host::LzmaLimits Small;
  Small.MaxDecoderMemory = 1 << 16;
  const struct {
    const char* Name;
    std::vector<uint8_t> Payload;
    host::LzmaLimits Limits;
    uint64_t Offset;
    const char* Message;
  } Bad[] = {
      // The stream is cut 10 bytes before its end.
      {"truncated",
       std::vector<uint8_t>(Ours.begin(), Ours.end() - 10),
       {},
       Ours.size() - 10,
       "the LZMA stream ends after 0x"},
      // The header says more than the stream holds: xz's end mark comes first.
      {"stated size too large",
       WithStatedSize(Xz, Data.size() + 100),
       {},
       Xz.size(),
       "an end mark, after 0x7530 of its stated 0x7594 bytes"},
      // The header says less than the stream holds: xz's end mark comes late.
      {"oversized stream", WithStatedSize(Xz, Data.size() - 100), {}, 0, "goes on past its stated"},
      // One byte after a stream that has ended.
      {"a byte left over", Longer, {}, Ours.size(), "goes on past its stated 0x7530 bytes: 0x1"},
      {"size not stated", XzCompress(Data), {}, A::UncompressedSize, "states no uncompressed size"},
      {"size past the cap",
       WithStatedSize(Ours, uint64_t(1) << 40),
       {},
       A::UncompressedSize,
       "more than the 0x10000000 allowed"},
      {"dictionary past the memory cap", Ours, Small, A::DictionarySize, "bytes of decoder memory"},
      {"header cut short",
       std::vector<uint8_t>(Ours.begin(), Ours.begin() + 12),
       {},
       12,
       "ends inside its 13-byte header"},
      // lc + lp * 9 + pb * 45 past 224 is no LZMA properties byte.
      {"properties byte",
       [&] {
         auto P = Ours;
         P[0] = 0xE1;
         return P;
       }(),
       {},
       0,
       "not an LZMA header"},
      {"damaged data", Damaged, {}, 0, "LZMA"},
  };
  for (const auto& C : Bad) {
    SCOPED_TRACE(C.Name);
    auto Decoded = host::DecodeLzmaPayload(C.Payload, C.Limits);
    ASSERT_FALSE(Decoded.Ok());
    EXPECT_NE(Decoded.Message().find(C.Message), std::string::npos) << Decoded.Message();
    ASSERT_TRUE(Decoded.Failure().Offset.has_value());
    if (C.Offset != 0) {
      EXPECT_EQ(*Decoded.Failure().Offset, C.Offset) << Decoded.Message();
    }
    EXPECT_LE(*Decoded.Failure().Offset, C.Payload.size());
  }
}

TEST(LzmaSection, WhatItHoldsIsReadLikeAnyStream) {
  const std::vector<uint8_t> Table = Sample(5000);
  std::vector<uint8_t> Image = Build({File(
      FileA, {host::SectionLayout::Raw("first"),
              host::SectionLayout::LzmaCompressed(
                  {host::SectionLayout::Raw(Table),
                   host::SectionLayout::Uncompressed({host::SectionLayout::Raw("deep")})})})});
  auto Parsed = host::ParseVolumeImage(Image, "lzma.fv");
  ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
  EXPECT_TRUE(Parsed->Notes.empty());
  ASSERT_EQ(Parsed->Decoded.size(), 1u);
  const host::ParsedSection& Lzma = Parsed->Files[0].Sections[1];
  EXPECT_EQ(Lzma.DataStream, 1u);
  ASSERT_EQ(Lzma.Children.size(), 2u);
  EXPECT_EQ(Lzma.Children[0].Stream, 1u);
  EXPECT_EQ(Lzma.Children[0].Offset, 0u);

  host::Firmware Firmware;
  host::HostVolume& Volume = Firmware.InstallVolume(std::move(Parsed).Value());
  const char* Raw[] = {"first", nullptr, "deep"};
  for (UINTN Instance = 0; Instance < 3; ++Instance) {
    SCOPED_TRACE(Instance);
    void* Buffer = nullptr;
    UINTN Size = 0;
    uint32_t Authentication = 0;
    ASSERT_EQ(
        Volume.ReadSection(&FileA, EFI_SECTION_RAW, Instance, &Buffer, &Size, &Authentication),
        EFI_SUCCESS);
    std::vector<uint8_t> Got(static_cast<uint8_t*>(Buffer), static_cast<uint8_t*>(Buffer) + Size);
    EXPECT_EQ(Got, Raw[Instance] ? Bytes(Raw[Instance]) : Table);
    Firmware.Pool().Free(Buffer);
  }
  EXPECT_EQ(Volume.Volume().PlaceText(1, 0x10),
            "offset 0x10 of the data decompressed from the section at " +
                host::HexText(Volume.Volume().Files[0].Sections[1].Offset));
}

TEST(LzmaSection, FaultsNameTheSectionAndTheOffset) {
  std::vector<uint8_t> Payload = host::LzmaCompress(Sample(3000)).Value();
  Payload.resize(Payload.size() - 4);
  std::vector<uint8_t> Image = Build(
      {File(FileA, {host::SectionLayout::ProcessingRequired(host::LzmaSectionGuid, Payload)})});
  // Volume header 0x48, file header 0x18, section header 4 and GUID-defined header 0x14.
  const uint64_t Section = 0x48 + 0x18, Data = Section + 0x18;
  auto Parsed = host::ParseVolumeImage(Image, "cut.fv");
  ASSERT_FALSE(Parsed.Ok());
  EXPECT_EQ(Parsed.Message().rfind("cut.fv: offset " + host::HexText(Data + Payload.size()) +
                                       ": LZMA section at " + host::HexText(Section) +
                                       ": the LZMA stream ends after 0x",
                                   0),
            0u)
      << Parsed.Message();

  // A fault inside the decompressed data names its place there and the section around it.
  std::vector<uint8_t> Broken = {0x10, 0x00, 0x00, 0x19}; // a raw section of 16 bytes in 4
  std::vector<uint8_t> Inner = host::LzmaCompress(Broken).Value();
  Image =
      Build({File(FileA, {host::SectionLayout::ProcessingRequired(host::LzmaSectionGuid, Inner)})});
  Parsed = host::ParseVolumeImage(Image, "inner.fv");
  ASSERT_FALSE(Parsed.Ok());
  EXPECT_EQ(Parsed.Message(), "inner.fv: offset 0x0 of the data decompressed from the section at " +
                                  host::HexText(Section) +
                                  ": section of 0x10 bytes runs past the section that holds it");

  // Another compression stays unopened, named as before.
  Image = Build({File(FileA, {host::SectionLayout::ProcessingRequired(PlainGuided, Bytes("xx"))})});
  Parsed = host::ParseVolumeImage(Image, "other.fv");
  ASSERT_TRUE(Parsed.Ok());
  ASSERT_EQ(Parsed->Notes.size(), 1u);
  EXPECT_EQ(Parsed->NoteMessage(Parsed->Notes[0]),
            "other.fv: offset 0x60: file 5A5A0001-1111-2222-3344-5566778899AA: GUID-defined "
            "section 600DF00D-1234-5678-0908-070605040302 that requires processing not opened");
}

} // namespace
