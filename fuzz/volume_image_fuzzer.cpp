// The firmware-volume image reader (ParseVolumeImage) on arbitrary files, and the FV2 protocol
// over what it accepts. Input: a flag byte (bit 0: recompute the volume header checksum and the
// checksums of the files found by their sizes first, so that mutations get past them), then the
// image, in a buffer that ends at its last byte. Checks: a refusal names the image and an offset
// inside it; an accepted volume's files and sections lie inside FvLength and inside whatever
// holds them; ReadFile and ReadSection over every file and section (up to the first section kept
// unopened, where ReadSection stops with EFI_PROTOCOL_ERROR) deliver exactly the parsed
// bytes in blocks the caller releases (or refuse a volume whose read status is clear); nothing
// is left in the pool.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/saved_tables.h"
#include "fuzz_support.h"
#include "host/firmware/volume_protocol.h"
#include "host/support/byte_reader.h"
#include "host/volume/volume_writer.h"

namespace {

constexpr char DisplayName[] = "fuzz.fv";
// Small caps, so that a payload that states a large size costs little.
const host::VolumeReadOptions Caps{{uint64_t(16) << 20, uint64_t(1) << 20}, uint64_t(4) << 20};

// The checksums of the volume header and of the files that a walk by their sizes finds.
void RefreshChecksums(std::span<uint8_t> Image) {
  if (Image.size() < host::VolumeHeader::MinimumSize) {
    return;
  }
  host::ByteReader Fields(Image);
  uint64_t FvLength = Fields.U64(host::VolumeHeader::FvLength);
  uint64_t End = FvLength < Image.size() ? FvLength : Image.size();
  uint64_t Offset = Fields.U16(host::VolumeHeader::HeaderLength);
  for (unsigned Files = 0; Files < 64 && Offset + host::FileHeader::SmallSize <= End; ++Files) {
    uint8_t Attributes = Fields.U8(Offset + host::FileHeader::Attributes);
    uint64_t Size = (Attributes & host::FFS_ATTRIB_LARGE_FILE) != 0
                        ? Fields.U64(Offset + host::FileHeader::ExtendedSize)
                        : Fields.U24(Offset + host::FileHeader::Size);
    if (Size < host::FileHeader::SmallSize || Size > End - Offset) {
      break;
    }
    host::RefreshFileChecksums(Image, Offset);
    Offset = (Offset + Size + 7) / 8 * 8;
  }
  host::RefreshVolumeChecksum(Image);
}

bool Inside(uint64_t Offset, uint64_t Size, uint64_t Start, uint64_t End) {
  return Offset >= Start && Offset <= End && Size <= End - Offset;
}

// Sections of Stream between Start and End; an LZMA section's data is a stream of its own.
void CheckSections(const host::ParsedVolume& Volume,
                   const std::vector<host::ParsedSection>& Sections, host::StreamIndex Stream,
                   uint64_t Start, uint64_t End, unsigned Depth) {
  FUZZ_REQUIRE(Depth < 64, "sections nested without bound");
  for (const host::ParsedSection& Section : Sections) {
    bool OwnStream = Section.DataStream != Section.Stream;
    FUZZ_REQUIRE(Section.Stream == Stream && Inside(Section.Offset, Section.Size, Start, End) &&
                     Section.HeaderSize <= Section.Size &&
                     (OwnStream
                          ? Section.DataOffset == 0 &&
                                Section.DataSize == Volume.StreamBytes(Section.DataStream).size()
                          : Inside(Section.DataOffset, Section.DataSize, Section.Offset,
                                   Section.Offset + Section.Size)),
                 "a section outside what holds it, at " + std::to_string(Section.Offset));
    CheckSections(Volume, Section.Children, Section.DataStream, Section.DataOffset,
                  Section.DataOffset + Section.DataSize, Depth + 1);
  }
}

// Every section in ReadSection's order: depth first, each encapsulation before what it holds, up
// to and including the first that is kept unopened, where ReadSection stops (true).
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

void CheckProtocol(host::HostVolume& Volume) {
  EFI_FIRMWARE_VOLUME2_PROTOCOL* Protocol = Volume.Protocol();
  const host::ParsedVolume& Parsed = Volume.Volume();
  const bool Readable = (Parsed.Attributes & host::EFI_FVB2_READ_STATUS) != 0;
  for (const host::ParsedFile& File : Parsed.Files) {
    // The first file of a name is the one the protocol finds.
    if (Parsed.FindFile(File.Name) != &File) {
      continue;
    }
    void* Buffer = nullptr;
    UINTN Size = 0;
    EFI_FV_FILETYPE Type = 0;
    EFI_FV_FILE_ATTRIBUTES Attributes = 0;
    uint32_t Authentication = 0;
    EFI_STATUS Status = Protocol->ReadFile(Protocol, &File.Name, &Buffer, &Size, &Type, &Attributes,
                                           &Authentication);
    if (!Readable) {
      FUZZ_REQUIRE(Status == EFI_ACCESS_DENIED, "ReadFile reads a volume without read status");
      continue;
    }
    FUZZ_REQUIRE(Status == EFI_SUCCESS && Size == File.DataSize && Type == File.Type,
                 "ReadFile does not deliver a parsed file");
    std::span<const uint8_t> Data = Parsed.Data(File);
    FUZZ_REQUIRE(Data.empty() || std::memcmp(Buffer, Data.data(), Data.size()) == 0,
                 "ReadFile delivers other bytes than the parsed file's");
    SavedBootServices->FreePool(Buffer);
    if (!File.HoldsSections) {
      continue;
    }
    std::vector<const host::ParsedSection*> All;
    const bool Stops = Flatten(File.Sections, All);
    for (UINTN Instance = 0; Instance <= All.size() && Instance < 64; ++Instance) {
      void* SectionBuffer = nullptr;
      UINTN SectionSize = 0;
      Status = Protocol->ReadSection(Protocol, &File.Name, host::EFI_SECTION_ALL, Instance,
                                     &SectionBuffer, &SectionSize, &Authentication);
      if (Instance == All.size()) {
        FUZZ_REQUIRE(Status == (Stops ? EFI_PROTOCOL_ERROR : EFI_NOT_FOUND),
                     "ReadSection finds a section past the last, or past an unopened one");
        break;
      }
      FUZZ_REQUIRE(Status == EFI_SUCCESS && SectionSize == All[Instance]->DataSize,
                   "ReadSection does not deliver a parsed section");
      std::span<const uint8_t> SectionData = Parsed.Data(*All[Instance]);
      FUZZ_REQUIRE(SectionData.empty() ||
                       std::memcmp(SectionBuffer, SectionData.data(), SectionData.size()) == 0,
                   "ReadSection delivers other bytes than the parsed section's");
      SavedBootServices->FreePool(SectionBuffer);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  std::span<const uint8_t> Rest = Input.Rest();
  auto Image = std::make_unique<uint8_t[]>(Rest.size() + (Rest.empty() ? 1 : 0));
  std::memcpy(Image.get(), Rest.data(), Rest.size());
  std::span<uint8_t> Bytes(Image.get(), Rest.size());
  if ((Choice & 1) != 0) {
    RefreshChecksums(Bytes);
  }

  host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Bytes, DisplayName, Caps);
  if (!Parsed) {
    const std::string& Message = Parsed.Message();
    std::string Prefix = std::string(DisplayName) + ": offset 0x";
    FUZZ_REQUIRE(Message.rfind(Prefix, 0) == 0, "a refusal without its offset: " + Message);
    uint64_t Offset = std::strtoull(Message.c_str() + Prefix.size(), nullptr, 16);
    // A fault inside decompressed data names last the section in the image that held it.
    const std::string Outermost = " of the data decompressed from the section at 0x";
    if (size_t At = Message.rfind(Outermost); At != std::string::npos) {
      Offset = std::strtoull(Message.c_str() + At + Outermost.size(), nullptr, 16);
    }
    FUZZ_REQUIRE(Offset <= Bytes.size(), "a refusal at an offset past the image: " + Message);
    return 0;
  }
  const host::ParsedVolume& Volume = Parsed.Value();
  FUZZ_REQUIRE(Volume.FvLength <= Bytes.size() && Volume.HeaderLength <= Volume.FvLength &&
                   Volume.Image.size() >= Volume.FvLength,
               "a volume longer than its image");
  for (const host::ParsedFile& File : Volume.Files) {
    FUZZ_REQUIRE(Inside(File.Offset, File.Size, Volume.HeaderLength, Volume.FvLength) &&
                     File.HeaderSize <= File.Size &&
                     Inside(File.DataOffset, File.DataSize, File.Offset, File.Offset + File.Size),
                 "a file outside the volume, at " + std::to_string(File.Offset));
    CheckSections(Volume, File.Sections, 0, File.DataOffset, File.DataOffset + File.DataSize, 0);
  }

  host::Firmware Firmware;
  host::HostVolume& Installed = Firmware.InstallVolume(std::move(Parsed).Value());
  CheckProtocol(Installed);
  fuzz::CheckPool(Firmware);
  return 0;
}
