// Opening a whole flash image: a 16 MiB image whose second volume holds, in an LZMA section, a
// 4 MiB volume, scanned, read and decompressed as ssdt-publish does; beside it the same payload
// through liblzma alone, the floor any reader of it has. `--write-inputs DIR` writes the image
// and the payload (DIR/flash.bin, DIR/payload.lzma) for `xz --format=lzma -d` and
// `/usr/bin/time -v`, and a 32 KiB volume whose LZMA section decompresses to 200 MiB
// (DIR/big.fv, DIR/big-payload.lzma), where the decompressed stream is nearly all the memory;
// `--open FILE` opens one image file once, for the same.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/firmware/volume_file.h"
#include "host/volume/flash_image.h"
#include "host/volume/lzma_codec.h"
#include "host/volume/lzma_format.h"
#include "testing/flash_images.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t FlashSize = uint64_t(16) << 20;
constexpr uint64_t InnerSize = uint64_t(4) << 20;

// Data that compresses about as firmware code does (a little under 2:1): symbols of a small
// alphabet with runs of text between them.
Bytes FirmwareLike(size_t Size, uint32_t Seed) {
  Bytes Data(Size);
  static const char Text[] = "EFI_SUCCESS ProcessorSsdtDxe GGGT AllocatePool InstallAcpiTable ";
  uint32_t State = Seed;
  for (size_t Index = 0; Index < Size;) {
    State = State * 1103515245 + 12345;
    if ((State >> 26) == 0) {
      for (size_t Char = 0; Char < sizeof Text - 1 && Index < Size; ++Char) {
        Data[Index++] = uint8_t(Text[Char]);
      }
    } else {
      Data[Index++] = uint8_t(State >> 13);
    }
  }
  return Data;
}

struct Inputs {
  Bytes Flash;
  Bytes Payload; // the LZMA section's data
};

const Inputs& MadeInputs() {
  static const Inputs Made = [] {
    host::VolumeLayout Inner;
    Inner.BlockSize = 0x10000;
    for (uint32_t Index = 0; Index < 8; ++Index) {
      host::FileLayout File;
      File.Name = {0x5A5A0100 + Index, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}};
      File.Sections = {host::SectionLayout::Raw(FirmwareLike(InnerSize / 8 - 0x100, Index))};
      Inner.Files.push_back(File);
    }
    Inner.MinimumLength = InnerSize;
    Bytes InnerImage = host::BuildVolumeImage(Inner).Value();
    Bytes Stream = host::BuildSectionStream(
                       {host::SectionLayout::Leaf(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, InnerImage)})
                       .Value();
    Inputs Out;
    Out.Payload = host::LzmaCompress(Stream).Value();
    host::VolumeLayout Outer;
    Outer.BlockSize = 0x10000;
    host::FileLayout Holder;
    Holder.Name = {0x5A5A0200, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}};
    Holder.Type = host::EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
    Holder.Sections = {host::SectionLayout::ProcessingRequired(host::LzmaSectionGuid, Out.Payload)};
    Outer.Files = {Holder};
    host::VolumeLayout First;
    First.BlockSize = 0x10000;
    host::FileLayout Small;
    Small.Name = {0x5A5A0300, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}};
    Small.Sections = {host::SectionLayout::Raw(FirmwareLike(0x8000, 99))};
    First.Files = {Small};
    Out.Flash = testing_flash::Flash({testing_flash::Erased(0x100000),
                                      host::BuildVolumeImage(First).Value(),
                                      host::BuildVolumeImage(Outer).Value()},
                                     FlashSize);
    return Out;
  }();
  return Made;
}

void BM_OpenFlashImage(benchmark::State& State) {
  const Inputs& In = MadeInputs();
  // As a file is read once: the volumes view these bytes.
  const host::SharedBytes Flash = host::SharedBytes::CopyOf(In.Flash);
  for (auto _ : State) {
    auto Found = host::ScanFlashImage(Flash, "flash.bin");
    if (!Found || Found->size() != 3 || !Found->back().Volume) {
      State.SkipWithError("the image did not open");
      break;
    }
    benchmark::DoNotOptimize(Found->back().Volume->Files.size());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(In.Flash.size()));
}
BENCHMARK(BM_OpenFlashImage)->Unit(benchmark::kMillisecond);

// liblzma on the payload alone: what the open costs beyond decompression is the difference.
void BM_DecodePayloadOnly(benchmark::State& State) {
  const Inputs& In = MadeInputs();
  for (auto _ : State) {
    auto Decoded = host::DecodeLzmaPayload(In.Payload);
    if (!Decoded) {
      State.SkipWithError(Decoded.Message().c_str());
      break;
    }
    benchmark::DoNotOptimize(Decoded->data());
  }
}
BENCHMARK(BM_DecodePayloadOnly)->Unit(benchmark::kMillisecond);

// The 32 KiB volume of one file whose LZMA section holds a 200 MiB raw section of zeros, and that
// section's payload: built only for --write-inputs, as it takes seconds.
Inputs MadeLargeStreamInputs() {
  constexpr uint64_t RawSize = uint64_t(200) << 20;
  Bytes Stream = host::BuildSectionStream({host::SectionLayout::Raw(Bytes(RawSize))}).Value();
  Inputs Out;
  Out.Payload = host::LzmaCompress(Stream).Value();
  host::VolumeLayout Volume;
  host::FileLayout Holder;
  Holder.Name = {0x5A5A0400, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}};
  Holder.Sections = {host::SectionLayout::ProcessingRequired(host::LzmaSectionGuid, Out.Payload)};
  Volume.Files = {Holder};
  Volume.MinimumLength = 0x8000;
  Out.Flash = host::BuildVolumeImage(Volume).Value();
  return Out;
}

bool WriteFile(const std::filesystem::path& Path, const Bytes& Data) {
  auto Written = host::WriteImageFile(Path, Data);
  if (!Written) {
    std::fprintf(stderr, "%s\n", Written.Message().c_str());
  }
  return Written.Ok();
}

} // namespace

int main(int Count, char** Arguments) {
  if (Count == 3 && std::strcmp(Arguments[1], "--write-inputs") == 0) {
    const Inputs& In = MadeInputs();
    std::filesystem::path Dir = Arguments[2];
    bool Ok = WriteFile(Dir / "flash.bin", In.Flash) && WriteFile(Dir / "payload.lzma", In.Payload);
    std::printf("flash.bin 0x%zX bytes, payload.lzma 0x%zX bytes\n", In.Flash.size(),
                In.Payload.size());
    const Inputs Large = MadeLargeStreamInputs();
    Ok = Ok && WriteFile(Dir / "big.fv", Large.Flash) &&
         WriteFile(Dir / "big-payload.lzma", Large.Payload);
    std::printf("big.fv 0x%zX bytes, big-payload.lzma 0x%zX bytes\n", Large.Flash.size(),
                Large.Payload.size());
    return Ok ? 0 : 1;
  }
  if (Count == 3 && std::strcmp(Arguments[1], "--open") == 0) {
    auto Found = host::LoadFlashFile(Arguments[2]);
    if (!Found) {
      std::fprintf(stderr, "%s\n", Found.Message().c_str());
      return 1;
    }
    std::printf("%zu volumes\n", Found->size());
    return 0;
  }
  benchmark::Initialize(&Count, Arguments);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
