// The LZMA section path on arbitrary payloads: DecodeLzmaPayload, the same payload as the data
// of an LZMA GUID-defined section in a volume (ParseVolumeImage, the FV2 protocol over it) and
// that volume scanned as a flash image, so that volumes inside the decompressed data are read
// too. Input: a flag byte (bit 0: put the payload's own length minus the header into the size
// field, bit 1: wrap the section in a second LZMA section made by our writer), then the payload.
// Checks: a refused payload names an offset inside it; a decoded one is exactly the stated size;
// the volume refuses with its name and an offset in the image (a decodable payload only for a
// fault inside what it decodes to), or its decompressed stream is the decoded payload and
// ReadSection delivers every section's bytes; caps hold; nothing is left in the pool.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/saved_tables.h"
#include "fuzz_support.h"
#include "host/firmware/volume_protocol.h"
#include "host/support/byte_reader.h"
#include "host/volume/flash_image.h"
#include "host/volume/lzma_codec.h"
#include "host/volume/lzma_format.h"
#include "host/volume/volume_writer.h"

namespace {

constexpr char DisplayName[] = "lzma.fv";
constexpr uint64_t MaxDecoded = uint64_t(1) << 20;
const host::LzmaLimits Limits{uint64_t(16) << 20, MaxDecoded};

// Every section in ReadSection's order, up to the first unopened one.
bool Flatten(const std::vector<host::ParsedSection>& Sections,
             std::vector<const host::ParsedSection*>& All) {
  for (const host::ParsedSection& Section : Sections) {
    All.push_back(&Section);
    if (Section.IsUnopened() || Flatten(Section.Children, All)) {
      return true;
    }
  }
  return false;
}

void CheckVolume(host::ParsedVolume Parsed) {
  FUZZ_REQUIRE(Parsed.DecodedSize() <= 2 * MaxDecoded, "more decompressed than the caps allow");
  for (const host::DecodedStream& Stream : Parsed.Decoded) {
    FUZZ_REQUIRE(Stream.Bytes.size() <= MaxDecoded, "a stream past the cap");
  }
  host::Firmware Firmware;
  host::HostVolume& Volume = Firmware.InstallVolume(std::move(Parsed));
  EFI_FIRMWARE_VOLUME2_PROTOCOL* Protocol = Volume.Protocol();
  const host::ParsedFile& File = Volume.Volume().Files.at(0);
  std::vector<const host::ParsedSection*> All;
  Flatten(File.Sections, All);
  for (UINTN Instance = 0; Instance < All.size() && Instance < 64; ++Instance) {
    void* Buffer = nullptr;
    UINTN Size = 0;
    uint32_t Authentication = 0;
    EFI_STATUS Status = Protocol->ReadSection(Protocol, &File.Name, host::EFI_SECTION_ALL, Instance,
                                              &Buffer, &Size, &Authentication);
    std::span<const uint8_t> Data = Volume.Volume().Data(*All[Instance]);
    FUZZ_REQUIRE(Status == EFI_SUCCESS && Size == Data.size() &&
                     (Data.empty() || std::memcmp(Buffer, Data.data(), Data.size()) == 0),
                 "ReadSection does not deliver a parsed section");
    SavedBootServices->FreePool(Buffer);
  }
  fuzz::CheckPool(Firmware);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  std::span<const uint8_t> Rest = Input.Rest();
  std::vector<uint8_t> Payload(Rest.begin(), Rest.end());
  if ((Choice & 1) != 0 && Payload.size() >= host::LzmaAloneHeader::Size) {
    host::ByteWriter(Payload).PutU64(host::LzmaAloneHeader::UncompressedSize,
                                     Payload.size() - host::LzmaAloneHeader::Size);
  }

  host::Result<host::SharedBytes> Decoded = host::DecodeLzmaPayload(Payload, Limits);
  if (Decoded) {
    FUZZ_REQUIRE(Decoded->size() ==
                     host::ByteReader(Payload).U64(host::LzmaAloneHeader::UncompressedSize),
                 "decoded bytes other than the stated size");
  } else {
    FUZZ_REQUIRE(Decoded.Failure().Offset && *Decoded.Failure().Offset <= Payload.size(),
                 "a refusal without an offset inside the payload: " + Decoded.Message());
  }

  host::SectionLayout Section =
      host::SectionLayout::ProcessingRequired(host::LzmaSectionGuid, Payload);
  if ((Choice & 2) != 0) {
    Section = host::SectionLayout::LzmaCompressed({Section});
  }
  host::VolumeLayout Layout;
  host::FileLayout File;
  File.Name = host::LzmaSectionGuid;
  File.Sections = {Section};
  Layout.Files = {File};
  host::Result<std::vector<uint8_t>> Image = host::BuildVolumeImage(Layout);
  FUZZ_REQUIRE(Image.Ok(), "the writer cannot wrap a payload: " + Image.Message());

  const host::VolumeReadOptions Caps{Limits, 2 * MaxDecoded};
  host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(*Image, DisplayName, Caps);
  if (!Parsed) {
    const std::string& Message = Parsed.Message();
    const std::string Prefix = std::string(DisplayName) + ": offset 0x";
    FUZZ_REQUIRE(Message.rfind(Prefix, 0) == 0, "a refusal without its offset: " + Message);
    uint64_t Offset = std::strtoull(Message.c_str() + Prefix.size(), nullptr, 16);
    const std::string Outermost = " of the data decompressed from the section at 0x";
    // A payload that decodes is refused only for what it decodes to.
    FUZZ_REQUIRE(!Decoded || (Choice & 2) != 0 || Message.find(Outermost) != std::string::npos,
                 "a decodable payload refused: " + Message);
    if (size_t At = Message.rfind(Outermost); At != std::string::npos) {
      Offset = std::strtoull(Message.c_str() + At + Outermost.size(), nullptr, 16);
    }
    FUZZ_REQUIRE(Offset <= Image->size(), "a refusal past the image: " + Message);
    return 0;
  }
  if ((Choice & 2) == 0) {
    FUZZ_REQUIRE(Decoded && Parsed->Decoded.size() >= 1 && Parsed->Decoded[0].Bytes == *Decoded,
                 "the section's stream is not the decoded payload");
  }
  host::FlashScanOptions Scan;
  Scan.Read = Caps;
  host::Result<std::vector<host::FlashVolume>> Found =
      host::ScanFlashImage(*Image, DisplayName, Scan);
  FUZZ_REQUIRE(Found.Ok() && Found->front().Volume, "a readable volume not found in its flash");
  CheckVolume(std::move(Parsed).Value());
  return 0;
}
