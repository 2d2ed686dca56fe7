// The FV2 protocol members over a parsed volume, and the entry points that the protocol
// interface carries (they find the current firmware, pass its failure injector, then the
// volume whose interface This is), each through ServeCall.
#include "host/firmware/volume_protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/firmware/firmware.h"
#include "host/firmware/handle_database.h"

namespace host {
namespace {

constexpr const char* Caller = "a volume";

EFI_STATUS EFIAPI VolumeReadFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                 const EFI_GUID* NameGuid, void** Buffer, UINTN* BufferSize,
                                 EFI_FV_FILETYPE* FoundType, EFI_FV_FILE_ATTRIBUTES* FileAttributes,
                                 uint32_t* AuthenticationStatus) {
  return ServeCall(Caller, FailableOperation::ReadFile, [&](Firmware& Live) {
    HostVolume* Volume = Live.VolumeOf(This);
    if (Volume == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    return Volume->ReadFile(NameGuid, Buffer, BufferSize, FoundType, FileAttributes,
                            AuthenticationStatus);
  });
}

EFI_STATUS EFIAPI VolumeReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                    const EFI_GUID* NameGuid, EFI_SECTION_TYPE SectionType,
                                    UINTN SectionInstance, void** Buffer, UINTN* BufferSize,
                                    uint32_t* AuthenticationStatus) {
  return ServeCall(Caller, FailableOperation::ReadSection, [&](Firmware& Live) {
    HostVolume* Volume = Live.VolumeOf(This);
    if (Volume == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    return Volume->ReadSection(NameGuid, SectionType, SectionInstance, Buffer, BufferSize,
                               AuthenticationStatus);
  });
}

// GetVolumeAttributes, SetVolumeAttributes, WriteFile, GetNextFile, GetInfo, SetInfo.
EFI_STATUS EFIAPI VolumeUnsupportedMember() {
  return EFI_UNSUPPORTED;
}

// The status a member answers instead of the one it computed.
EFI_STATUS Override(EFI_STATUS Computed, std::optional<EFI_STATUS> Chosen) {
  // Only a plain EFI_SUCCESS gives way to the chosen status. Errors stay, and so does a computed
  // warning: a truncated read still answers EFI_WARN_BUFFER_TOO_SMALL whatever was chosen, so the
  // caller learns that data is missing.
  if (!Chosen || EFI_ERROR(Computed)) {
    return Computed;
  }
  return Computed == EFI_SUCCESS ? *Chosen : Computed;
}

} // namespace

HostVolume::HostVolume(ParsedVolume Volume, EFI_HANDLE Handle)
    : Parsed(std::move(Volume)), VolumeHandle(Handle) {
  // Members without an implementation get a function that answers EFI_UNSUPPORTED, so calling one
  // does not jump through a null pointer.
  Interface.GetVolumeAttributes = VolumeUnsupportedMember;
  Interface.SetVolumeAttributes = VolumeUnsupportedMember;
  Interface.ReadFile = VolumeReadFile;
  Interface.ReadSection = VolumeReadSection;
  Interface.WriteFile = VolumeUnsupportedMember;
  Interface.GetNextFile = VolumeUnsupportedMember;
  Interface.KeySize = sizeof(UINTN);
  Interface.ParentHandle = nullptr;
  Interface.GetInfo = VolumeUnsupportedMember;
  Interface.SetInfo = VolumeUnsupportedMember;
}

EFI_FV_FILE_ATTRIBUTES HostVolume::FileAttributesOf(const ParsedFile& File) const {
  // PI keeps the alignment exponent in the low bits of the protocol's attributes, so the flags can
  // be ORed on top.
  EFI_FV_FILE_ATTRIBUTES Attributes = FileDataAlignmentPower(File.Attributes);
  // The bit in the file header and the protocol's flag have different values (0x04 and 0x100), so
  // it is translated, not copied.
  if ((File.Attributes & FFS_ATTRIB_FIXED) != 0) {
    Attributes |= EFI_FV_FILE_ATTRIB_FIXED;
  }
  // This one is a property of the whole volume and is the same for each of its files.
  if ((Parsed.Attributes & EFI_FVB2_MEMORY_MAPPED) != 0) {
    Attributes |= EFI_FV_FILE_ATTRIB_MEMORY_MAPPED;
  }
  return Attributes;
}

// For example, take an opened encapsulation section holding PE32 section A, followed by PE32
// section B. Asked for PE32 instance 1, the walk passes the encapsulation section, goes into it
// and counts A (Remaining drops from 1 to 0), then finds B. The pointers returned lead into
// File.Sections and live no longer than it does.
HostVolume::SectionLookup HostVolume::FindSection(const ParsedFile& File, EFI_SECTION_TYPE Type,
                                                  UINTN Instance) const {
  // Depth first: a section, then what it encapsulates, then its next sibling. The walk ends at
  // the asked instance or at the first unopened section before it.
  struct Walk {
    EFI_SECTION_TYPE Type;
    // Matches still to be skipped. One Walk serves all levels of the recursion, so the count
    // carries on across nested sections.
    UINTN Remaining;
    SectionLookup Outcome;
    // True means stop, either because the section was found or because an unopened one blocks the
    // count; Outcome tells which. False means the list ran out and both pointers are still null.
    bool Visit(const std::vector<ParsedSection>& Sections) {
      for (const ParsedSection& Section : Sections) {
        if (Type == EFI_SECTION_ALL || Section.Type == Type) {
          if (Remaining == 0) {
            Outcome.Found = &Section;
            return true;
          }
          --Remaining;
        }
        // Tested after the match, so an unopened section can itself be the answer; it blocks only
        // searches that need to go beyond it.
        if (Section.IsUnopened()) {
          Outcome.StoppedAt = &Section;
          return true;
        }
        if (Visit(Section.Children)) {
          return true;
        }
      }
      return false;
    }
  };
  Walk Search{Type, Instance, {}};
  Search.Visit(File.Sections);
  return Search.Outcome;
}

EFI_STATUS HostVolume::Deliver(const char* Service, std::span<const uint8_t> Data, void** Buffer,
                               UINTN* BufferSize) {
  if (*Buffer == nullptr) {
    void* Block = nullptr;
    EFI_STATUS Status =
        LiveFirmware(Caller).Pool().Allocate(EfiBootServicesData, Data.size(), &Block);
    if (EFI_ERROR(Status)) {
      return EFI_OUT_OF_RESOURCES;
    }
    if (!Data.empty()) {
      std::memcpy(Block, Data.data(), Data.size());
    }
    *Buffer = Block;
    *BufferSize = Data.size();
    return EFI_SUCCESS;
  }
  // PI 1.8 vol. 3, ReadFile and ReadSection: a caller buffer gets what fits; *BufferSize then tells
  // the size the data needs.
  UINTN Room = *BufferSize;
  UINTN Copied = Room < Data.size() ? Room : Data.size();
  // A caller's pool block is written no further than its end, whatever room the caller states.
  TrackedPool& Pool = LiveFirmware(Caller).Pool();
  if (Pool.RunsPastItsBlock(*Buffer, Copied)) {
    char Problem[128];
    std::snprintf(Problem, sizeof Problem,
                  "%s of 0x%llX bytes into %p runs past the end of its pool block", Service,
                  static_cast<unsigned long long>(Copied), *Buffer);
    Pool.Report(Problem);
    return EFI_INVALID_PARAMETER;
  }
  if (Copied != 0) {
    std::memcpy(*Buffer, Data.data(), Copied);
  }
  *BufferSize = Data.size();
  return Copied < Data.size() ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

EFI_STATUS HostVolume::ReadFile(const EFI_GUID* NameGuid, void** Buffer, UINTN* BufferSize,
                                EFI_FV_FILETYPE* FoundType, EFI_FV_FILE_ATTRIBUTES* FileAttributes,
                                uint32_t* AuthenticationStatus) {
  if (ReadFileStatus && EFI_ERROR(*ReadFileStatus)) {
    return *ReadFileStatus;
  }
  if (NameGuid == nullptr || BufferSize == nullptr || FoundType == nullptr ||
      FileAttributes == nullptr || AuthenticationStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if ((Parsed.Attributes & EFI_FVB2_READ_STATUS) == 0) {
    return EFI_ACCESS_DENIED;
  }
  const ParsedFile* File = Parsed.FindFile(*NameGuid);
  if (File == nullptr) {
    return EFI_NOT_FOUND;
  }
  *FoundType = File->Type;
  *FileAttributes = FileAttributesOf(*File);
  *AuthenticationStatus = 0;
  EFI_STATUS Status = EFI_SUCCESS;
  if (Buffer == nullptr) {
    *BufferSize = File->DataSize;
  } else {
    Status = Deliver("ReadFile", Parsed.Data(*File), Buffer, BufferSize);
  }
  return Override(Status, ReadFileStatus);
}

EFI_STATUS HostVolume::ReadSection(const EFI_GUID* NameGuid, EFI_SECTION_TYPE SectionType,
                                   UINTN SectionInstance, void** Buffer, UINTN* BufferSize,
                                   uint32_t* AuthenticationStatus) {
  std::optional<EFI_STATUS> Chosen = ReadSectionStatus;
  if (auto Found = InstanceStatus.find(SectionInstance); Found != InstanceStatus.end()) {
    Chosen = Found->second;
  }
  if (Chosen && EFI_ERROR(*Chosen)) {
    return *Chosen;
  }
  if (NameGuid == nullptr || Buffer == nullptr || BufferSize == nullptr ||
      AuthenticationStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if ((Parsed.Attributes & EFI_FVB2_READ_STATUS) == 0) {
    return EFI_ACCESS_DENIED;
  }
  const ParsedFile* File = Parsed.FindFile(*NameGuid);
  if (File == nullptr) {
    return EFI_NOT_FOUND;
  }
  SectionLookup Lookup = FindSection(*File, SectionType, SectionInstance);
  if (Lookup.Found == nullptr) {
    return Lookup.StoppedAt != nullptr ? EFI_PROTOCOL_ERROR : EFI_NOT_FOUND;
  }
  EFI_STATUS Status = Deliver("ReadSection", Parsed.Data(*Lookup.Found), Buffer, BufferSize);
  if (!EFI_ERROR(Status)) {
    *AuthenticationStatus = 0;
  }
  return Override(Status, Chosen);
}

Result<HostVolume*> InstallVolumeImage(Firmware& Target, std::span<const uint8_t> Image,
                                       std::string_view DisplayName) {
  Result<ParsedVolume> Parsed = ParseVolumeImage(Image, DisplayName);
  if (!Parsed) {
    return Error{Parsed.Message()};
  }
  // The parsed volume is moved, not copied, into the firmware, and only after a successful parse,
  // so a bad image leaves Target unchanged.
  return &Target.InstallVolume(std::move(Parsed).Value());
}

} // namespace host
